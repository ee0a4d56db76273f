// The web update check against an https test server: reading the maker's list, comparing
// it with a temporary program folder, and what the cashier is asked or told.
#include <gtest/gtest.h>

#include <QDir>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/vido/shell/update_fixture.h"
#include "vido/shell/update.h"
#include "vido/shell/updatelist.h"

namespace {

using vido::ParseUpdateList;
using vido::UpdateRow;

// Served answers are keyed by this exact target. The backslash in the folder name travels as %5C,
// and any other spelling gets the fixture's 404.
const char* const kListTarget = "/UpdateFileList.php?dir=Brevant%5C2.0";
const char* const kQuestion =
    "Novi update programa je dostupan.\nZelite li da nadogradite program novom verzijom ?";
const char* const kNothingNew = "Nema novih nadogradnji za vasu verziju programa.";

// Rows flatten to "name|size|date|time;", so a whole list compares as one string, with the date in
// ISO form.
std::string Names(const std::vector<UpdateRow>& rows) {
    std::string out;
    for (const UpdateRow& r : rows)
        out += r.name + "|" + std::to_string(r.size) + "|" + r.date.ToIso() + "|" + r.time + ";";
    return out;
}

// A list needs exactly four fields per row, in single or double quotes with any blanks or CRLF
// between them. The size must be an unquoted non-negative integer in range, the date YYYY-MM-DD
// with a real month, and the time two-digit HH:MM:SS below 24. Trailing text or a trailing comma
// refuses the list.
TEST(UpdateList, ReadsTheBraceNotationStrictly) {
    struct Case {
        const char* answer;
        const char* rows;  // nullptr: not a list
    };
    const Case cases[] = {
        {"{}", ""},
        {" { } ", ""},
        {"{{\"vido.exe\", 1234, \"2016-12-27\", \"15:04:05\"}}",
         "vido.exe|1234|2016-12-27|15:04:05;"},
        {"{{'a.dll',1,'2016-01-02','00:00:00'},\r\n {\"B_2-x.EXE\" ,\t20 , \"2016-12-31\" , "
         "\"23:59:59\" }}\r\n",
         "a.dll|1|2016-01-02|00:00:00;B_2-x.EXE|20|2016-12-31|23:59:59;"},
        // Not a list: an error page, a cut-off text, short or long rows, wrong forms.
        {"", nullptr},
        {"<html><body>Error</body></html>", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"10:00:00\"}", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\"}}", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"10:00:00\", 5}}", nullptr},
        {"{{\"a.dll\", \"1\", \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"a.dll\", -1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"a.dll\", 1, \"2016-13-27\", \"10:00:00\"}}", nullptr},
        {"{{\"a.dll\", 1, \"20161227\", \"10:00:00\"}}", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"24:00:00\"}}", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"9:00:00\"}}", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"10:00:00\"}} x", nullptr},
        {"{{\"a.dll\", 1, \"2016-12-27\", \"10:00:00\"},}", nullptr},
        {"{{\"a.dll\", 9999999999999, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        // Names that would leave the folder or a script literal refuse the whole list.
        {"{{\"ok.dll\", 1, \"2016-12-27\", \"10:00:00\"}, {\"../x.dll\", 1, \"2016-12-27\", "
         "\"10:00:00\"}}",
         nullptr},
        {"{{'a\"b.dll', 1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"sub/x.dll\", 1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"..\", 1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"x y.dll\", 1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
        {"{{\"\", 1, \"2016-12-27\", \"10:00:00\"}}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto rows = ParseUpdateList(c.answer);
        // A refused list is no value at all, never an empty one. "{}" alone gives an empty list.
        ASSERT_EQ(rows.has_value(), c.rows != nullptr);
        if (rows) {
            EXPECT_EQ(Names(*rows), c.rows);
        }
    }
    // Over the row limit: not a list.
    std::string many = "{";
    // The loop runs from 0 through kUpdateListMaxRows, making one row more than the limit.
    for (std::size_t i = 0; i <= vido::kUpdateListMaxRows; ++i)
        many += std::string(i ? "," : "") + "{\"a.dll\",1,\"2016-12-27\",\"10:00:00\"}";
    EXPECT_FALSE(ParseUpdateList(many + "}"));
}

TEST(UpdateList, AnOptionalSha256PerRow) {
    // Hash text used only as 64 hex digits.
    const std::string hash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    struct Case {
        std::string answer;
        const char* sha;  // of the only row; nullptr: not a list
    };
    const std::string row = "{{\"a.dll\", 1, \"2016-12-27\", \"10:00:00\"";
    std::string upper = hash;
    // An upper-case copy shows the field is stored in lower case whatever the case sent.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // A fifth field, when present, must be exactly 64 hex digits. 63 or 65 characters, a non-hex
    // letter, an empty string or a sixth field refuse the whole list. Without the field, sha256 is
    // empty.
    const std::vector<Case> cases = {
        {row + "}}", ""},
        {row + ", \"" + hash + "\"}}", hash.c_str()},
        {row + ", '" + upper + "'}}", hash.c_str()},
        {row + ", \"" + hash.substr(1) + "\"}}", nullptr},
        {row + ", \"" + hash + "0\"}}", nullptr},
        {row + ", \"" + hash.substr(1) + "g\"}}", nullptr},
        {row + ", \"\"}}", nullptr},
        {row + ", \"" + hash + "\", \"x\"}}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto rows = ParseUpdateList(c.answer);
        ASSERT_EQ(rows.has_value(), c.sha != nullptr);
        if (rows) {
            ASSERT_EQ(rows->size(), 1u);
            EXPECT_EQ((*rows)[0].sha256, c.sha);
            // Carried to the dialog and back.
            EXPECT_EQ(vido::UpdateRowsFrom(vido::UpdateRowsValue(*rows))[0].sha256, c.sha);
        }
    }
}

TEST(UpdateList, OffersWhatTheProgramFolderLacksOrHoldsOlder) {
    vt::UpdateSite site;
    const QDateTime at(QDate(2016, 12, 27), QTime(10, 0, 0));
    vt::UpdateSite::Put(site.Program("vido.exe"), "exe", at);
    // 10:00:00 minus 30 minutes.
    vt::UpdateSite::Put(site.Program("lib.dll"), "dll", at.addSecs(-30 * 60));  // 09:30:00
    vt::UpdateSite::Put(site.Program("readme.txt"), "txt", at);
    QDir(QString::fromStdString(site.Program())).mkdir("sub");
    vt::UpdateSite::Put(site.Program("sub/new.dll"), "dll", at);
    // Only top-level files matching the patterns are listed, so readme.txt and sub/new.dll are
    // absent. The stamp is local time as "YYYYMMDD HH:MM:SS".
    const auto local = vido::LocalUpdateFiles(site.Program(), {"*.dll", "*.exe"});
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0].name, "lib.dll");  // the libraries first, then the programs
    EXPECT_EQ(local[0].stamp, "20161227 09:30:00");
    EXPECT_EQ(local[1].name, "vido.exe");

    struct Case {
        const char* name;
        const char* date;
        const char* time;
        bool offered;
    };
    // A row is offered only when its stamp is strictly later than the local file's, with names
    // compared without case. A name with no matching local file is always offered.
    const Case cases[] = {
        {"vido.exe", "2016-12-27", "10:00:00", false},  // the same stamp
        {"vido.exe", "2016-12-26", "23:59:59", false},  // older
        {"vido.exe", "2016-12-27", "10:00:01", true},   // newer
        {"VIDO.EXE", "2016-12-27", "10:00:00", false},  // names compare without case
        {"Vido.Exe", "2017-01-01", "00:00:00", true},
        {"lib.dll", "2016-12-27", "09:30:00", false},
        {"lib.dll", "2016-12-27", "10:00:00", true},  // hour 09 is older than 10
        {"missing.dll", "2000-01-01", "00:00:00", true},
        {"readme.txt", "2000-01-01", "00:00:00", true},  // only .dll and .exe are compared
        {"new.dll", "2000-01-01", "00:00:00", true},     // sub-folders are not looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.date + " " + c.time);
        // Size 3 equals the three-byte files written above, so only the stamp decides.
        const std::string text =
            "{{\"" + std::string(c.name) + "\", 3, \"" + c.date + "\", \"" + c.time + "\"}}";
        const auto rows = ParseUpdateList(text);
        ASSERT_TRUE(rows);
        EXPECT_EQ(vido::NewUpdateRows(*rows, local).size(), c.offered ? 1u : 0u);
    }
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener only records the rows it receives, so "Da" can be checked without a real
        // dialog.
        vido::SetUpdateDialogOpener(
            [this](const rt::Value& rows) { opened.push_back(vido::UpdateRowsFrom(rows)); });
        // Each check begins with old files and a sub-folder in Update. UpdateFolderEmptied then
        // shows that every run removes the files but keeps the folders.
        vt::UpdateSite::Put(site.Update("old.dll"), "old", QDateTime::currentDateTime());
        vt::UpdateSite::Put(site.Update("Update.vbs"), "old", QDateTime::currentDateTime());
        QDir(QString::fromStdString(site.Update())).mkdir("keep");
    }
    void TearDown() override { vido::SetUpdateDialogOpener(nullptr); }

    bool UpdateFolderEmptied() const {
        const QDir dir(QString::fromStdString(site.Update()));
        return dir.entryList(QDir::Files).isEmpty() && dir.exists("keep");
    }

    vt::UpdateSite site;
    vt::MessageRecorder messages;
    std::vector<std::vector<UpdateRow>> opened;
};

TEST_F(UpdateCheck, AsksAboutNewFilesAndOpensTheDialogOnlyOnDa) {
    site.Serve(kListTarget,
               "{{\"vido.exe\", 1234, \"2016-12-27\", \"15:04:05\"},\r\n"
               " {\"vido.dll\", 20, \"2016-12-28\", \"09:00:00\"}}\r\n");
    // "Ne" then "Da" against the same site. Each run fetches the list again, so two requests in
    // all.
    for (const char* answer : {"Ne", "Da"}) {
        SCOPED_TRACE(answer);
        opened.clear();
        vt::ModalScript script;
        script.Press(answer);
        vido::UPDATE();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, kQuestion);
        EXPECT_EQ(script.Shown()[0].buttons, QStringList({"Ne", "Da"}));
        EXPECT_TRUE(messages.Messages().empty());
        // The folder is emptied whatever the answer.
        EXPECT_TRUE(UpdateFolderEmptied());
        if (std::string(answer) == "Da") {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(Names(opened[0]),
                      "vido.exe|1234|2016-12-27|15:04:05;vido.dll|20|2016-12-28|09:00:00;");
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    const auto requests = site.server->Requests();
    // Two runs, two GETs with no body.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, kListTarget);
    EXPECT_TRUE(requests[0].body.empty());
}

// No question and no dialog in any case. "Nothing new" is told only in INFO mode, and only when a
// list was read and nothing in it is newer. Unreadable or failed answers stay silent even from the
// menu.
TEST_F(UpdateCheck, AnswersWithoutNewFilesEndSilentlyOrSaySoFromTheMenu) {
    struct Case {
        const char* label;
        int status;
        const char* body;
        const char* mode;
        bool told;  // "Nema novih ..." shown
    };
    const Case cases[] = {
        {"empty list, menu", 200, "{}", "INFO", true},
        {"empty list, other mode", 200, "{}", "", false},
        {"nothing newer, menu", 200, "{{\"vido\", 1, \"1999-01-01\", \"00:00:00\"}}", "INFO", true},
        {"empty answer", 200, "", "INFO", false},
        {"not a list", 200, "<html>Greska</html>", "INFO", false},
        {"cut off", 200, "{{\"a.dll\", 1, \"2016-12-27\", \"10:00", "INFO", false},
        {"a name with a path", 200, "{{\"../x.dll\", 1, \"2016-12-27\", \"10:00:00\"}}", "INFO",
         false},
        {"a name with a quote", 200, "{{'x\".dll', 1, \"2016-12-27\", \"10:00:00\"}}", "INFO",
         false},
        {"error status", 500, "{}", "INFO", false},
        {"no such page", 404, "{}", "INFO", false},
    };
    // "nothing newer": the folder's program is newer than the listed one.
    vt::UpdateSite::Put(site.Program("vido"), "x", QDateTime::currentDateTime());
    // Kept outside the loop: the local vido has the current time, newer than the listed 1999
    // stamp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Put again each case, so the emptied check proves that this run cleared it.
        vt::UpdateSite::Put(site.Update("left.dll"), "old", QDateTime::currentDateTime());
        vt::HttpResponse r;
        r.status = c.status;
        r.body = c.body;
        site.Serve(kListTarget, r);
        messages.Clear();
        vt::ModalScript script;
        vido::UPDATE(c.mode);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(UpdateFolderEmptied());
        if (c.told) {
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, kNothingNew);
            EXPECT_EQ(messages.Messages()[0].title, "Paznja");
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

// Only a host reached over https whose certificate the program trusts for that name
// gives a list; anything else is as if the host had not answered.
TEST_F(UpdateCheck, OnlyATrustedHttpsHostGivesAList) {
    site.Serve(kListTarget, "{}");
    const std::string keys = site.keys.path().toStdString();
    const vt::TlsFiles stranger = vt::MakeTestCertificate(keys, "stranger");
    const vt::TlsFiles otherName =
        vt::MakeTestCertificate(keys, "othername", "DNS:example.invalid");
    vt::HttpTestServer strangerServer(
        [](const vt::HttpRequest&) {
            vt::HttpResponse r;
            r.body = "{}";
            return r;
        },
        stranger);
    vt::HttpTestServer otherNameServer(
        [](const vt::HttpRequest&) {
            vt::HttpResponse r;
            r.body = "{}";
            return r;
        },
        otherName);
    vt::HttpTestServer plainServer([](const vt::HttpRequest&) {
        vt::HttpResponse r;
        r.body = "{}";
        return r;
    });
    struct Case {
        const char* label;
        std::string host;
        std::string caFile;
        const vt::HttpTestServer* server;
        bool told;
    };
    const Case cases[] = {
        {"trusted", site.server->Url(""), site.trusted.certFile, site.server.get(), true},
        {"trusted, host ends with a slash", site.server->Url("/"), site.trusted.certFile,
         site.server.get(), true},
        {"a certificate nobody trusts", strangerServer.Url(""), site.trusted.certFile,
         &strangerServer, false},
        {"the system's trust only", site.server->Url(""), "", site.server.get(), false},
        {"trusted but for another name", otherNameServer.Url(""), otherName.certFile,
         &otherNameServer, false},
        // The menu says why nothing was asked.
        {"plain http", plainServer.Url(""), "", &plainServer, true},
        {"no host set", "", site.trusted.certFile, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Host and CA file are written to the settings before every run, so one case does not
        // carry into the next.
        vido::Settings().SetValue(vido::Settings::kUpdateHost, QString::fromStdString(c.host));
        vido::Settings().SetValue(vido::Settings::kUpdateCaFile, QString::fromStdString(c.caFile));
        // site.server counts requests across all cases, so only the growth from this run is
        // compared.
        const std::size_t before = c.server ? c.server->Requests().size() : 0;
        messages.Clear();
        vido::UPDATE();
        EXPECT_EQ(messages.Messages().size(), c.told ? 1u : 0u);
        // The plain server is checked by its connection count below instead.
        if (c.server && c.server != &plainServer) {
            EXPECT_EQ(c.server->Requests().size() - before, c.told ? 1u : 0u);
        }
    }
    // Even the cases that were told something made no plain connection.
    EXPECT_EQ(plainServer.Connections(), 0);  // never asked in the clear

    // Nor by way of a redirect from the trusted host.
    vido::Settings().SetValue(vido::Settings::kUpdateHost,
                              QString::fromStdString(site.server->Url("")));
    vido::Settings().SetValue(vido::Settings::kUpdateCaFile,
                              QString::fromStdString(site.trusted.certFile));
    // A 302 from the trusted host to plain http ends like no answer: nothing said, and no
    // connection made.
    vt::HttpResponse away;
    away.status = 302;
    away.reason = "Found";
    away.headers.emplace_back("Location", plainServer.Url(kListTarget));
    site.Serve(kListTarget, away);
    messages.Clear();
    vido::UPDATE();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(plainServer.Connections(), 0);
}

TEST_F(UpdateCheck, TheProgramFilesComparedAreNamedByASetting) {
    vt::UpdateSite::Put(site.Program("libvido.so"), "so", QDateTime::currentDateTime());
    site.Serve(kListTarget, "{{\"libvido.so\", 2, \"2000-01-01\", \"00:00:00\"}}");
    struct Case {
        QStringList patterns;
        bool asked;
    };
    // With no pattern setting, libvido.so is not compared, so the listed row counts as missing and
    // is asked about. With "*.so" the newer local file wins, and UPDATE() without a mode says
    // "nothing new", as the menu does.
    const Case cases[] = {{{}, true}, {{"*.dll", "*.so"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns.join(" ").toStdString());
        // The empty case runs first, because a stored pattern setting would stay for the following
        // runs.
        if (!c.patterns.isEmpty())
            vido::Settings().SetValue(vido::Settings::kUpdatePatterns, c.patterns);
        messages.Clear();
        vt::ModalScript script;
        script.Press("Ne");
        vido::UPDATE();
        EXPECT_EQ(script.Shown().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(messages.Messages().size(), c.asked ? 0u : 1u);
    }
}

TEST_F(UpdateCheck, NoAnswerIsHeldBeyondItsLimit) {
    struct Case {
        std::size_t bytes;
        long long limit;
        bool taken;
    };
    // A body exactly at the limit is taken, and one byte over is refused. The same holds at
    // kUpdateListMaxBytes.
    for (const Case& c :
         std::vector<Case>{{100, 100, true},
                           {101, 100, false},
                           {8u << 20, 100, false},
                           {vido::kUpdateListMaxBytes, vido::kUpdateListMaxBytes, true},
                           {vido::kUpdateListMaxBytes + 1, vido::kUpdateListMaxBytes, false}}) {
        site.Serve("/big", std::string(c.bytes, 'x'));
        // The target is given without its leading slash, yet it reaches "/big".
        const auto body = vido::UpdateGet("big", c.limit);
        EXPECT_EQ(body.has_value(), c.taken) << c.bytes << " of " << c.limit;
        if (body) {
            EXPECT_EQ(body->size(), c.bytes);
        }
    }
}

}  // namespace
