// "Logo" and "Pecat" of the settings dialog: the question, the file dialog, the bytes stored
// exactly, clearing, and every failure keeping the stored picture.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>

#include "platform/gui/filedialog.h"
#include "tests/support/modalscript.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/setup/postavkaimg.h"
#include "vido/setup/tpostavka.h"

namespace {

using vido::TPostavka;

// Hex turns raw bytes into the lowercase hex that encode(..., 'hex') gives, so "BM\x01\x02"
// becomes "424d0102", and Stored() can be compared with it directly.
std::string Hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

// Each test starts with one postavka row carrying a typed firm and shop and no postavka_img row;
// dir_ holds the picture files the tests write.
class PostavkaImg : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        // The base SetUp may skip the test or fail, for example without a database; returning here
        // keeps the insert from running then.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir_.isValid());
        // Typed firm and shop: the picture buttons take input.
        Exec(
            "insert into postavka (kli_sifra, obj_sifra, pos_sifra, master_present) values "
            "('123', '001', '015', false)");
    }

    // Writes `bytes` into a file named `name` inside dir_ and returns its full path; a failed open
    // is reported but the path is still returned, so the test goes on and its later checks show
    // the failure.
    std::string File(const std::string& name, const std::string& bytes) {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is passed explicitly so embedded NUL bytes are written too, which
        // TheBytesReadBackExactly needs.
        f.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }

    // Clicks the button; the question is answered by `answer`, the file dialog by `file`
    // ("" cancels it; not asked: nullptr).
    void Run(QPushButton* button, const QString& answer, const char* file = nullptr) {
        // Reset on every run so that fileAsked_ and request_ describe only this click.
        fileAsked_ = 0;
        request_ = {};
        // While `files` lives, each file dialog request reaches this lambda, which counts it,
        // keeps the request and answers with the one path, or with an empty list (a cancel) when
        // `file` is null or "".
        platform::ScopedFileDialogAnswer files([&](const platform::FileDialogRequest& r) {
            ++fileAsked_;
            request_ = r;
            return file && *file ? std::vector<std::string>{file} : std::vector<std::string>{};
        });
        // The script answers the question box: "close" closes it, "Esc" presses Escape, and any
        // other text presses the button with that caption.
        vt::ModalScript script;
        if (answer == "close") script.Close();
        else if (answer == "Esc") script.Key(Qt::Key_Escape);
        else script.Press(answer);
        // Cleared so that Shown() afterwards holds only the messages caused by this click.
        boxes.Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(script.Done());
        // Exactly one modal, the question, goes through the script; a null `file` means the file
        // dialog must not be asked, while "" still counts as asked once.
        ASSERT_EQ(script.Shown().size(), 1u);
        question_ = script.Shown()[0];
        EXPECT_EQ(fileAsked_, file ? 1 : 0);
    }

    // "logo|pecat" as hex, "null" for none; "" without a row.
    std::string Stored() {
        // coalesce makes a NULL picture read as "null", e.g. a row with only a stamp "BM" reads
        // "null|424d".
        return Scalar(
            "select coalesce(encode(logo, 'hex'), 'null') || '|' || "
            "coalesce(encode(pecat, 'hex'), 'null') from postavka_img");
    }
    int RowCount() { return std::stoi(Scalar("select count(*) from postavka_img")); }

    // Activation lets the clicks and the modal script reach the dialog; the logo button is enabled
    // only because SetUp typed the firm and shop.
    void Show(TPostavka& d) {
        d.Create();
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(d.BtnObjLogo->isEnabled());
    }

    QTemporaryDir dir_;
    int fileAsked_ = 0;
    platform::FileDialogRequest request_;
    vt::ShownDialog question_;
};

// Each case empties postavka_img first, so the single row counted afterwards was created by the
// click itself, even when the answer was a cancel, Odustani, a close or Esc.
TEST_F(PostavkaImg, EveryAnswerFindsTheRowThere) {
    const std::string bmp = File("mali.bmp", "BM\x01\x02");
    struct Case {
        const char* name;
        bool logo;
        const char* answer;
        const char* file;  // what the file dialog answers, nullptr: not asked
        const char* shown;
        const char* stored;
    } cases[] = {
        {"Ucitaj, file dialog cancelled", true, "Ucitaj", "", "", "null|null"},
        {"Ponisti on a null logo", true, "Ponisti", nullptr, "Paznja|Logo uspesno uklonjen.",
         "null|null"},
        {"Ponisti on a null stamp", false, "Ponisti", nullptr, "Paznja|Pecat uspesno uklonjen.",
         "null|null"},
        {"Odustani", false, "Odustani", nullptr, "", "null|null"},
        {"closed", true, "close", nullptr, "", "null|null"},
        {"Esc", false, "Esc", nullptr, "", "null|null"},
        {"Ucitaj a stamp", false, "Ucitaj", bmp.c_str(), "Paznja|Pecat uspesno upisan.",
         "null|424d0102"},
    };
    TPostavka d;
    Show(d);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from postavka_img");
        // A false `logo` picks the stamp button, whose question and messages say "Pecat".
        Run(c.logo ? d.BtnObjLogo : d.BtnObjPotpis, c.answer, c.file);
        EXPECT_EQ(question_.title, "Paznja");
        EXPECT_EQ(question_.text, c.logo ? "Logo firme ..." : "Pecat firme ...");
        EXPECT_EQ(question_.buttons, (QStringList{"Ucitaj", "Ponisti", "Odustani"}));
        // An empty c.shown means nothing besides the question was shown.
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(RowCount(), 1);
        EXPECT_EQ(Stored(), c.stored);
        // A non-null c.file, "" included, means the file dialog was asked, so its request is
        // checked.
        if (c.file) {
            EXPECT_EQ(request_.parent, &d);
            EXPECT_EQ(request_.mode, platform::FileDialogRequest::Mode::Open);
            EXPECT_FALSE(request_.multiple);
            EXPECT_EQ(request_.defaultName, "");
            EXPECT_EQ(request_.title, c.logo ? "Logo firme (130 X 35 mm 200 dpi)"
                                             : "Pecat firme 100 X 100 mm 200 dpi");
            ASSERT_EQ(request_.filters.size(), 1u);
            EXPECT_EQ(request_.filters[0].description, "*.bmp");
            EXPECT_EQ(request_.filters[0].mask, "*.bmp");
        }
    }
    d.hide();
}

TEST_F(PostavkaImg, TheBytesReadBackExactly) {
    std::string every;
    // NUL, quote and backslash come first, then all 256 values in order, then text that looks like
    // escapes, so any escaping or early cut shows in the hex.
    for (int b : {0, 39, 92}) every += char(b);  // NUL, quote and backslash first
    for (int b = 0; b < 256; ++b) every += char(b);
    every += "\\\\''\\x00";
    // 1 << 20 is 1048576 bytes; the fixed seed 34 gives the same bytes on every run.
    std::string random(1 << 20, '\0');
    std::mt19937 gen(34);
    for (char& ch : random) ch = char(gen() & 0xff);
    const std::string second = "BM druga slika";

    struct Case {
        const char* name;
        bool logo;
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"every byte value", true, every, "Paznja|Logo uspesno upisan."},
        {"1 MB of random bytes", false, random, "Paznja|Pecat uspesno upisan."},
        {"a second logo", true, second, "Paznja|Logo uspesno upisan."},
        {"an empty file", false, "", "Paznja|Pecat uspesno upisan."},
    };
    TPostavka d;
    Show(d);
    // The expected hex of each picture; they start as "null" because the fixture adds no
    // postavka_img row.
    std::string logo = "null";
    std::string pecat = "null";
    int n = 0;
    // Cases are not reset between runs: "a second logo" replaces the first logo while the 1 MB
    // stamp stays, and the empty file then replaces the stamp.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, so no case reads an earlier file.
        const std::string path = File("slika" + std::to_string(++n) + ".bmp", c.bytes);
        Run(c.logo ? d.BtnObjLogo : d.BtnObjPotpis, "Ucitaj", path.c_str());
        EXPECT_EQ(Shown(), c.shown);
        (c.logo ? logo : pecat) = Hex(c.bytes);
        EXPECT_EQ(Stored(), logo + "|" + pecat);  // the other picture stays
        EXPECT_EQ(RowCount(), 1);
    }
    d.hide();
}

TEST_F(PostavkaImg, FailuresKeepTheStoredPicture) {
    const std::string old = File("stari.bmp", "BM stari");
    const std::string fresh = File("novi.bmp", "BM novi logo");
    // A file past the bound, sparse so it takes no room; links to it, to a picture and to
    // an endless device.
    const std::string big = File("veliki.bmp", "BM");
    // truncate extends the two-byte file to 3LL << 30 = 3221225472 bytes without writing them.
    ASSERT_EQ(::truncate(big.c_str(), 3LL << 30), 0);
    const std::string bigLink = dir_.filePath("veza_velika.bmp").toStdString();
    const std::string picLink = dir_.filePath("veza.bmp").toStdString();
    const std::string zeroLink = dir_.filePath("nule.bmp").toStdString();
    ASSERT_EQ(::symlink(big.c_str(), bigLink.c_str()), 0);
    ASSERT_EQ(::symlink(fresh.c_str(), picLink.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    // The expected message for a file the dialog refuses to load: the title "Paznja" and the text
    // UnreadablePicture gives for that path.
    auto unread = [](const std::string& file) { return "Paznja|" + vido::UnreadablePicture(file); };
    // The absolute path of an existing file with ".nema" appended, so the path names a file that
    // does not exist.
    const std::string gone =
        (QDir(QString::fromStdString(old)).absolutePath() + ".nema").toStdString();
    struct Case {
        const char* name;
        const char* prepare;  // a statement run first, "" for none
        const char* answer;
        std::string file;
        std::vector<std::string> shown;  // titles and texts, the library's first
    } cases[] = {
        {"a file gone since it was chosen", "", "Ucitaj", gone, {unread(gone)}},
        {"a folder", "", "Ucitaj", "/tmp", {unread("/tmp")}},
        {"a file of 3 GB", "", "Ucitaj", big, {unread(big)}},
        {"a link to a file of 3 GB", "", "Ucitaj", bigLink, {unread(bigLink)}},
        {"a link to a picture", "", "Ucitaj", picLink, {unread(picLink)}},
        {"a link to an endless device", "", "Ucitaj", zeroLink, {unread(zeroLink)}},
        {"an endless device", "", "Ucitaj", "/dev/zero", {unread("/dev/zero")}},
        {"the store refused",
         "alter table postavka_img add constraint mala check (octet_length(logo) < 9) not valid",
         "Ucitaj",
         fresh,
         {"Result:", "Paznja|Greska pri upisu Logo-a."}},
        {"the clear refused",
         "alter table postavka_img add constraint ima check (logo is not null) not valid",
         "Ponisti",
         "",
         {"Result:", "Paznja|Greska pri klanjanju Logo-a."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping and recreating the table removes the constraint an earlier case added, and
        // leaves exactly one row with a logo and a stamp.
        Exec(
            "drop table postavka_img; create table postavka_img (oid oid not null default "
            "nextval('row_oid_seq')::oid, logo bytea, pecat bytea)");
        Exec("insert into postavka_img (logo, pecat) values ('BM stari', 'BM pecat')");
        // The constraints are added "not valid", so the stored row is not checked, only the change
        // the click tries: "BM novi logo" is 12 bytes and fails octet_length(logo) < 9, and
        // clearing fails logo is not null.
        if (*c.prepare) Exec(c.prepare);
        const std::string before = Stored();
        TPostavka d;
        Show(d);
        // An empty c.file means the case clears the logo, so no file dialog is asked.
        Run(d.BtnObjLogo, c.answer, c.file.empty() ? nullptr : c.file.c_str());
        ASSERT_EQ(boxes.Messages().size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const auto& m = boxes.Messages()[i];
            // rfind with position 0 returns 0 only when the title starts with "Result:", whatever
            // the library's message says after it.
            if (c.shown[i] == "Result:") EXPECT_EQ(m.title.rfind("Result:", 0), 0u);
            else EXPECT_EQ(m.title + "|" + m.text, c.shown[i]);
        }
        // Both the logo and the stamp must be unchanged, whatever failed.
        EXPECT_EQ(Stored(), before);
        d.hide();
    }
}

TEST_F(PostavkaImg, ARefusedRowInsertIsNoSuccess) {
    // The missing row cannot be added: the load then changes no row and says so.
    Exec("alter table postavka_img add constraint nikad check (false) not valid");
    const std::string bmp = File("logo.bmp", "BM logo");
    TPostavka d;
    Show(d);
    Run(d.BtnObjLogo, "Ucitaj", bmp.c_str());
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title.rfind("Result:", 0), 0u);
    // The library's message is expected first and names the refused constraint.
    EXPECT_NE(boxes.Messages()[0].text.find("nikad"), std::string::npos);
    EXPECT_EQ(boxes.Messages()[1].text, "Greska pri upisu Logo-a.");
    // Even a failed insert must leave no row behind.
    EXPECT_EQ(RowCount(), 0);
    d.hide();
}

}  // namespace
