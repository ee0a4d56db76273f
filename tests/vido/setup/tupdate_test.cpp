// The update download dialog against an https test server: what it asks for, what it
// shows while it fetches, what it keeps, the install script it writes and the end of the
// program it asks for, up to the script host carrying the script out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/click.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/support/scriptedfpdriver.h"
#include "tests/vido/shell/saledouble.h"
#include "tests/vido/shell/update_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/setup/tupdate.h"
#include "vido/setup/updatescript.h"
#include "vido/shell/appsys.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/update.h"

namespace {

using vido::UpdateRow;

// Request target prefix under which every update file is served and fetched; the file name is
// appended, so the server sees exactly kFilePath + name for each row.
const std::string kFilePath = "/DownLoad.php?file=Update/Brevant/2.0/";

// An UpdateRow dated in December 2016 on the given day, with the time as text. An empty sha256
// means no hash is listed, and the hash test shows such a file is kept.
UpdateRow Row(const std::string& name, long long size, int day = 27, const char* time = "15:04:05",
              const std::string& sha256 = "") {
    return {name, size, rt::Date::FromYmd(2016, 12, day), time, sha256};
}

// Repeats the name's characters up to size, so each file's body is known without storing it, e.g.
// Bytes("ab", 5) is "ababa"; a size of 0 gives an empty body.
std::string Bytes(const std::string& name, long long size) {
    std::string out;
    for (long long i = 0; i < size; ++i) out += name[std::size_t(i) % name.size()];
    return out;
}

// Base fixture: site serves the files over https and holds the program and Update folders, and
// messages records the message boxes the code under test shows.
class UpdateDialog : public ::testing::Test {
protected:
    // The dialog as the update check opens it, over the rows; the files are served whole.
    QPointer<vido::TUpdate> Open(const std::vector<UpdateRow>& rows) {
        // Every row is served whole before the dialog opens. A test that wants one file to fail
        // calls Serve again for that target after Open, and the later response is the one the
        // dialog gets.
        for (const UpdateRow& r : rows) site.Serve(kFilePath + r.name, Bytes(r.name, r.size));
        vido::OpenUpdateDialog(vido::UpdateRowsValue(rows));
        vido::TUpdate* dialog = nullptr;
        // The dialog is found by scanning visible top-level widgets, so a previous round's dialog
        // must already be closed and deleted, or it could be picked instead.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<vido::TUpdate*>(w); d && d->isVisible()) dialog = d;
        // EXPECT rather than ASSERT because this helper returns a value; callers assert on the
        // returned pointer themselves.
        EXPECT_TRUE(dialog);
        return dialog;
    }
    // Reads back the file the dialog stored in the Update folder under the given name.
    std::string Saved(const std::string& name) const { return vido::FILELOAD(site.Update(name)); }

    vt::UpdateSite site;
    vt::MessageRecorder messages;
};

TEST_F(UpdateDialog, FetchesEveryFileShowingWhichAndEnablesInstallingWhenAllArrived) {
    const std::vector<UpdateRow> rows = {Row("vido.exe", 5000), Row("relata.dll", 1234),
                                         Row("readme.txt", 7)};
    // Snapshot of what the dialog showed at the moment each request reached the server.
    struct Seen {
        std::string target;
        long long position;
        std::string info;
    };
    std::vector<Seen> seen;
    // The request handler runs on the server's thread while the GUI thread is blocked, so pushes
    // into seen are serialised.
    std::mutex mu;
    QPointer<vido::TUpdate> dialog = Open(rows);
    ASSERT_TRUE(dialog);
    // Read while the GUI thread waits for this very answer.
    site.onRequest = [&](const vt::HttpRequest& r) {
        std::lock_guard lock(mu);
        seen.push_back(
            {r.target, dialog->PBar->EditBuffer().Int(), dialog->Inf->text().toStdString()});
    };
    EXPECT_EQ(dialog->windowTitle(), "Azuriranje programa");
    EXPECT_EQ(dialog->size(), vido::TUpdate::kClientSize);
    EXPECT_TRUE(dialog->BtnPreuzmi->isEnabled());
    EXPECT_FALSE(dialog->BtnInstal->isEnabled());
    EXPECT_TRUE(dialog->Inf->text().isEmpty());
    QTest::keyClick(dialog, Qt::Key_Escape);  // Esc means nothing here
    ASSERT_TRUE(dialog && dialog->isVisible());

    // The click returns only after all three fetches, since seen and the saved files are checked
    // right after it without waiting.
    QTest::mouseClick(dialog->BtnPreuzmi, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 3u);
    // Rows are fetched in listed order, and the bar is stepped and the label set before each
    // request goes out: the first request already sees position 1 and "Fajl:vido.exe
    // Velicina:5000".
    const Seen expected[] = {
        {kFilePath + "vido.exe", 1, "Fajl:vido.exe Velicina:5000"},
        {kFilePath + "relata.dll", 2, "Fajl:relata.dll Velicina:1234"},
        {kFilePath + "readme.txt", 3, "Fajl:readme.txt Velicina:7"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].target);
        EXPECT_EQ(seen[i].target, expected[i].target);
        EXPECT_EQ(seen[i].position, expected[i].position);
        EXPECT_EQ(seen[i].info, expected[i].info);
        EXPECT_EQ(Saved(rows[i].name), Bytes(rows[i].name, rows[i].size));
    }
    // Once every file has arrived, downloading cannot be started again and installing can; the
    // label keeps the last file's line.
    EXPECT_FALSE(dialog->BtnPreuzmi->isEnabled());
    EXPECT_TRUE(dialog->BtnInstal->isEnabled());
    EXPECT_EQ(dialog->Inf->text(), "Fajl:readme.txt Velicina:7");
    EXPECT_TRUE(messages.Messages().empty());
    // The short wait lets the dialog repaint before the screenshot is taken.
    QTest::qWait(20);
    EXPECT_FALSE(vt::SaveScreenshot(dialog, "tupdate_after_download").isEmpty());

    dialog->close();  // closing destroys it
    QTest::qWait(20);
    // The QPointer is null only once the dialog has actually been deleted, which happens after the
    // event loop runs.
    EXPECT_FALSE(dialog);
}

TEST_F(UpdateDialog, AFileThatDidNotArriveWholeIsNotKeptAndNothingCanBeInstalled) {
    struct Case {
        const char* label;
        int status;
        long long bodySize;  // of the middle file, listed with 100 bytes
        // -1 leaves the body whole; 50 ends the transfer partway through the 100-byte body.
        long long cutAfter;
    };
    // b.dll fails a different way in each case: a status other than 200, a body of 99, 101 or 0
    // bytes against the listed 100, a cut-off transfer, or 204 with no content.
    const Case cases[] = {
        {"not found", 404, 100, -1},   {"server error", 500, 100, -1}, {"short body", 200, 99, -1},
        {"longer body", 200, 101, -1}, {"empty body", 200, 0, -1},     {"cut off", 200, 100, 50},
        {"no content", 204, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round starts from an empty Update folder, so files kept by the previous round
        // cannot satisfy this one.
        QDir(QString::fromStdString(site.Update())).removeRecursively();
        QDir(QString::fromStdString(site.Program())).mkdir("Update");
        QPointer<vido::TUpdate> dialog =
            Open({Row("a.dll", 10), Row("b.dll", 100), Row("c.exe", 10)});
        ASSERT_TRUE(dialog);
        vt::HttpResponse bad;
        bad.status = c.status;
        bad.body = Bytes("b.dll", c.bodySize);
        bad.cutAfter = c.cutAfter;
        site.Serve(kFilePath + "b.dll", bad);
        QTest::mouseClick(dialog->BtnPreuzmi, Qt::LeftButton);
        // Only the failed file is missing: a.dll before it and c.exe after it are still fetched
        // and kept, so one failure does not stop the rest.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(site.Update("b.dll"))));
        EXPECT_EQ(Saved("a.dll"), Bytes("a.dll", 10));
        EXPECT_EQ(Saved("c.exe"), Bytes("c.exe", 10));
        EXPECT_FALSE(dialog->BtnInstal->isEnabled());
        // After a failed run neither button is enabled, so the run cannot be retried or installed
        // from this dialog.
        EXPECT_FALSE(dialog->BtnPreuzmi->isEnabled());
        EXPECT_EQ(dialog->Inf->text(), "Neuspesno preuzimanje: b.dll");
        // Nothing left behind under a temporary name either.
        EXPECT_EQ(QDir(QString::fromStdString(site.Update())).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"a.dll", "c.exe"}));
        dialog->close();
        // Lets the closed dialog be deleted before the next round's Open scans the top-level
        // widgets.
        QTest::qWait(10);
    }
    // Every file that failed is named.
    QPointer<vido::TUpdate> dialog = Open({Row("x.dll", 3), Row("y.dll", 3), Row("z.dll", 3)});
    vt::HttpResponse missing;
    missing.status = 404;
    site.Serve(kFilePath + "x.dll", missing);
    // z.dll gets 2 bytes against a listed 3, so it fails on size, while y.dll arrives whole.
    site.Serve(kFilePath + "z.dll", "zz");
    QTest::mouseClick(dialog->BtnPreuzmi, Qt::LeftButton);
    // Failed names are joined with ", " in row order after the same prefix used for a single
    // failure.
    EXPECT_EQ(dialog->Inf->text(), "Neuspesno preuzimanje: x.dll, z.dll");
    dialog->close();
    QTest::qWait(10);
}

// Lower-case hex SHA-256 of the bytes, the form a listed hash takes in these tests.
std::string Sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

TEST_F(UpdateDialog, AListedHashMustMatchTheFile) {
    struct Case {
        const char* label;
        std::string sha;  // listed for b.dll
        bool kept;
    };
    // The third hash is taken over 100 bytes, the same length as the listed size, so only the hash
    // check can reject the file. Byte 100 differs: Bytes gives name[99 % 5] = 'l', not 'x'.
    const std::vector<Case> cases = {
        {"no hash listed", "", true},
        {"the file's hash", Sha256(Bytes("b.dll", 100)), true},
        {"another file's hash", Sha256(Bytes("b.dll", 99) + "x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(QString::fromStdString(site.Update())).removeRecursively();
        QDir(QString::fromStdString(site.Program())).mkdir("Update");
        QPointer<vido::TUpdate> dialog =
            Open({Row("a.dll", 10, 27, "15:04:05", Sha256(Bytes("a.dll", 10))),
                  Row("b.dll", 100, 27, "15:04:05", c.sha)});
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->BtnPreuzmi, Qt::LeftButton);
        EXPECT_EQ(Saved("a.dll"), Bytes("a.dll", 10));
        // Keeping b.dll and enabling install go together: a rejected hash blocks installing as a
        // failed download does.
        EXPECT_EQ(QFile::exists(QString::fromStdString(site.Update("b.dll"))), c.kept);
        EXPECT_EQ(dialog->BtnInstal->isEnabled(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(dialog->Inf->text(), "Neuspesno preuzimanje: b.dll");
        }
        dialog->close();
        QTest::qWait(10);
    }
}

// Ends every entry, blank ones included, with CRLF, so the number of CRLFs equals the number of
// entries.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

TEST(UpdateScript, GoldenTexts) {
    const std::string folder = "/opt/vido/";
    // The five-line preamble every script starts with, even for no rows; the Update folder is the
    // given folder plus "Update".
    const std::string head = Lines({
        "Dim oFso, oApp, oDir, oFile",
        "",
        "Set oApp=CreateObject(\"Shell.Application\")",
        "Set oDir=oApp.NameSpace(\"/opt/vido/Update\")",
        "",
    });
    // Three lines per row that set the file's modified time through the shell's folder object.
    const auto file = [](const char* name, const char* when) {
        return Lines({"Set oFile=oDir.ParseName(\"" + std::string(name) + "\")",
                      "oFile.ModifyDate = \"" + std::string(when) + "\"", ""});
    };
    const std::string fso = Lines({"Set oFso=CreateObject(\"Scripting.FileSystemObject\")", ""});
    const std::string dll =
        Lines({"oFso.CopyFile \"/opt/vido/Update/*.dll\", \"/opt/vido/\", True"});
    const std::string exe =
        Lines({"oFso.CopyFile \"/opt/vido/Update/*.exe\", \"/opt/vido/\", True"});
    struct Case {
        std::vector<UpdateRow> rows;
        std::string text;
        int lines;
    };
    // Line counts are sums of the parts: head 5 + file 3 + fso 2 + copy 1 gives 11. readme.txt
    // gets no copy block, so 5 + 3 = 8. Two rows with both copies give 5 + 3 + 3 + 2 + 1 + 1 = 15.
    // Mixed-case extensions still get their copy line.
    const Case cases[] = {
        {{Row("vido.exe", 1)}, head + file("vido.exe", "2016/12/27 03:04:05 PM") + fso + exe, 11},
        {{Row("readme.txt", 1, 2, "00:10:00")},
         head + file("readme.txt", "2016/12/02 00:10:00 AM"),
         8},
        {{Row("dllinfo.txt", 1, 3, "12:30:00")},
         head + file("dllinfo.txt", "2016/12/03 00:30:00 PM") + fso + dll,
         11},
        {{Row("a.DLL", 1, 4, "11:59:59"), Row("b.Exe", 1, 5, "23:00:00")},
         head + file("a.DLL", "2016/12/04 11:59:59 AM") + file("b.Exe", "2016/12/05 11:00:00 PM") +
             fso + dll + exe,
         15},
        {{}, head, 5},
    };
    for (const Case& c : cases) {
        const std::string text = vido::UpdateScriptText(folder, c.rows);
        EXPECT_EQ(text, c.text);
        int count = 0;
        // Counts CRLF pairs, stepping past each match by its two characters.
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
            ++count;
        EXPECT_EQ(count, c.lines);
    }
    // A folder with a quote in its name stays one literal in the script.
    EXPECT_NE(vido::UpdateScriptText("/a\"b/", {}).find("NameSpace(\"/a\"\"b/Update\")"),
              std::string::npos);
}

// Hours 0 and 12 are both written as 00, with AM or PM telling them apart; 13 through 23 lose 12
// and become PM. The date is yyyy/MM/dd, zero-padded.
TEST(UpdateScript, ToDateTimeWritesTheAfternoonFromZero) {
    const rt::Date day = rt::Date::FromYmd(2016, 12, 27);
    const struct {
        const char* time;
        const char* text;
    } cases[] = {
        {"00:10:00", "2016/12/27 00:10:00 AM"}, {"11:59:59", "2016/12/27 11:59:59 AM"},
        {"12:30:00", "2016/12/27 00:30:00 PM"}, {"13:00:00", "2016/12/27 01:00:00 PM"},
        {"15:04:05", "2016/12/27 03:04:05 PM"}, {"23:59:59", "2016/12/27 11:59:59 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(vido::TUpdate::ToDateTime(day, c.time), c.text) << c.time;
    EXPECT_EQ(vido::TUpdate::ToDateTime(rt::Date::FromYmd(2017, 1, 5), "09:08:07"),
              "2017/01/05 09:08:07 AM");
}

// Waits up to ten seconds.
bool Soon(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms and returns true at the first success. Used where the script host works on
    // its own after the program's exit procedure.
    while (t.elapsed() < 10000) {
        if (done()) return true;
        QThread::msleep(20);
    }
    return false;
}

// Runs the dialog inside the sale window's loop, as the program does, so installing can end that
// loop.
class UpdateInstall : public UpdateDialog {
protected:
    void SetUp() override {
        // nResult is shared state that the install sets to -1; each test starts and ends with 0 so
        // that value cannot leak into the next.
        nResult = 0;
        vt::InstallSaleDouble(log, &window);
        // Points the update runner at the script host given by the build, so APPEXIT in these
        // tests runs the written script.
        vido::Settings().SetValue(vido::Settings::kUpdateRunner, VIDO_SCRIPTHOST);
    }
    void TearDown() override {
        // Removes the sale window double so later tests do not open it.
        vido::SetSaleWindowFactory(nullptr);
        nResult = 0;
    }
    // The sale window's loop with the dialog opened over it; body runs inside the loop.
    void RunSale(const std::vector<UpdateRow>& rows,
                 const std::function<void(vido::TUpdate&)>& body) {
        // Queued with zero delay so the body runs only once KASADISP's loop is running. Capturing
        // by reference holds because KASADISP blocks until that loop ends.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
            QPointer<vido::TUpdate> dialog = Open(rows);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->parentWidget(), window->Widget());  // owned by the sale window
            body(*dialog);
            // Closes the sale window only if the body left it running; a successful install has
            // already ended it.
            if (vido::SaleWindowApp()) window->Widget()->close();
        });
        vido::KASADISP(fp);
    }

    vt::FpScript script;
    vt::ScriptedFpDriver fp{script};
    vt::SaleLog log;
    // Set by InstallSaleDouble to the sale window double it creates.
    vt::SaleDouble* window = nullptr;
};

TEST_F(UpdateInstall, InstallEndsTheProgramAndTheScriptHostPutsTheFilesInPlace) {
    // Older than every row's date, so a copied file's new time shows that the script ran.
    const QDateTime old(QDate(2016, 1, 1), QTime(8, 0, 0));
    vt::UpdateSite::Put(site.Program("vido.exe"), "old program", old);
    vt::UpdateSite::Put(site.Program("relata.dll"), "old library", old);
    const std::vector<UpdateRow> rows = {Row("vido.exe", 300, 27, "12:30:00"),
                                         Row("relata.dll", 200, 28, "09:15:00"),
                                         Row("notes.txt", 10, 29, "23:00:00")};
    RunSale(rows, [&](vido::TUpdate& dialog) {
        QTest::mouseClick(dialog.BtnPreuzmi, Qt::LeftButton);
        ASSERT_TRUE(dialog.BtnInstal->isEnabled());
        QTest::mouseClick(dialog.BtnInstal, Qt::LeftButton);
    });
    EXPECT_EQ(nResult, -1);  // the loop ended on the dialog's word, not by a close
    // With no script setting the script is written as Update.vbs in the Update folder, and its
    // text equals what UpdateScriptText gives for the program folder and the rows.
    EXPECT_EQ(vido::FILELOAD(site.Update("Update.vbs")),
              vido::UpdateScriptText(vido::ProgramFolder(), rows));
    EXPECT_TRUE(messages.Messages().empty());

    // The exit procedure hands the script to the script host.
    EXPECT_TRUE(vido::APPEXIT());
    // The script host copies on its own, so the files are polled for rather than checked once.
    ASSERT_TRUE(
        Soon([&] { return vido::FILELOAD(site.Program("vido.exe")) == Bytes("vido.exe", 300); }));
    ASSERT_TRUE(Soon([&] {
        return vido::FILELOAD(site.Program("relata.dll")) == Bytes("relata.dll", 200) &&
               vt::UpdateSite::Modified(site.Program("relata.dll")) ==
                   QDateTime(QDate(2016, 12, 28), QTime(9, 15, 0));
    }));
    // 12:30:00 goes through the script as "00:30:00 PM" and comes back as 12:30.
    EXPECT_EQ(vt::UpdateSite::Modified(site.Program("vido.exe")),
              QDateTime(QDate(2016, 12, 27), QTime(12, 30, 0)));  // from "00:30:00 PM"
    // The text file gets its time set in the Update folder but is not copied, since the script
    // copies only the dll and exe groups.
    EXPECT_EQ(vt::UpdateSite::Modified(site.Update("notes.txt")),
              QDateTime(QDate(2016, 12, 29), QTime(23, 0, 0)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(site.Program("notes.txt"))));
    // The next check finds the program up to date.
    EXPECT_TRUE(vido::NewUpdateRows({rows[0], rows[1]},
                                    vido::LocalUpdateFiles(site.Program(), {"*.dll", "*.exe"}))
                    .empty());
}

TEST_F(UpdateInstall, TheScriptGoesWhereTheExitLooksForIt) {
    // A relative script setting is taken under the program folder, so this names
    // Update/Install.vbs there.
    vido::Settings().SetValue(vido::Settings::kUpdateScript, "Update/Install.vbs");
    const std::vector<UpdateRow> rows = {Row("vido.exe", 30)};
    RunSale(rows, [&](vido::TUpdate& dialog) {
        QTest::mouseClick(dialog.BtnPreuzmi, Qt::LeftButton);
        ASSERT_TRUE(dialog.BtnInstal->isEnabled());
        QTest::mouseClick(dialog.BtnInstal, Qt::LeftButton);
    });
    EXPECT_EQ(nResult, -1);
    EXPECT_EQ(vido::UpdateScriptPath(), site.Update("Install.vbs"));
    EXPECT_EQ(vido::FILELOAD(site.Update("Install.vbs")),
              vido::UpdateScriptText(vido::ProgramFolder(), rows));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(site.Update("Update.vbs"))));
    nResult = 0;
}

TEST_F(UpdateInstall, AScriptThatCannotBeWrittenIsToldAndTheProgramGoesOn) {
    RunSale({Row("vido.exe", 30)}, [&](vido::TUpdate& dialog) {
        QTest::mouseClick(dialog.BtnPreuzmi, Qt::LeftButton);
        ASSERT_TRUE(dialog.BtnInstal->isEnabled());
        // Removing the Update folder after the download leaves nowhere to write the script.
        QDir(QString::fromStdString(site.Update())).removeRecursively();
        QTest::mouseClick(dialog.BtnInstal, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_TRUE(vido::SaleWindowApp());  // still running
        // ModalResult 0 means the install did not end the sale window's loop after the failure.
        EXPECT_EQ(window->ModalResult, 0);
        dialog.close();
    });
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].title, "Greska");
    // The message gives a fixed heading, then CRLF, then the full path it tried to write.
    EXPECT_EQ(messages.Messages()[0].text,
              "Skripta za instalaciju nije zapisana:\r\n" + site.Update("Update.vbs"));
}

TEST(ProgramFolder, IsTheRunningProgramsNotTheWorkingOne) {
    QTemporaryDir elsewhere;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // An empty value drops any set folder, so ProgramFolder must work it out itself.
    vido::SetProgramFolder("");
    const std::string folder = vido::ProgramFolder();
    // The working folder is restored before the checks, so a failed check does not leave later
    // tests running elsewhere.
    QDir::setCurrent(cwd);
    // The folder ends with "/", and UpdateFolder appends "Update/" to it.
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath().toStdString() + "/");
    EXPECT_EQ(vido::UpdateFolder(), folder + "Update/");
}

TEST_F(UpdateInstall, TheProgramsOwnFilesAreUpdatedEndToEnd) {
    // The program's real names, without extension; the old ones executable.
    const QDateTime old(QDate(2016, 1, 1), QTime(8, 0, 0));
    for (const char* name : {"vido", "vido-scripthost"}) {
        vt::UpdateSite::Put(site.Program(name), "old", old);
        QFile::setPermissions(QString::fromStdString(site.Program(name)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The list as the server sends it; %5C is a URL-encoded backslash. vido-scripthost is listed
    // with no hash, which the earlier hash test shows is accepted.
    site.Serve("/UpdateFileList.php?dir=Brevant%5C2.0",
               "{{\"vido\", 300, \"2016-12-27\", \"12:30:00\", \"" + Sha256(Bytes("vido", 300)) +
                   "\"}, {\"vido-scripthost\", 200, \"2016-12-28\", \"09:15:00\"}}");
    std::vector<UpdateRow> offered;
    // Captures the offered rows instead of opening the dialog, so they can be run through RunSale
    // below.
    vido::SetUpdateDialogOpener([&](const rt::Value& r) { offered = vido::UpdateRowsFrom(r); });
    {
        // Answers "Da" to the question UPDATE asks before it offers the files.
        vt::ModalScript ask;
        ask.Press("Da");
        vido::UPDATE();
    }
    vido::SetUpdateDialogOpener(nullptr);
    // Both files are newer than the old copies, so both are offered.
    ASSERT_EQ(offered.size(), 2u);
    RunSale(offered, [&](vido::TUpdate& dialog) {
        QTest::mouseClick(dialog.BtnPreuzmi, Qt::LeftButton);
        ASSERT_TRUE(dialog.BtnInstal->isEnabled());
        QTest::mouseClick(dialog.BtnInstal, Qt::LeftButton);
    });
    EXPECT_EQ(nResult, -1);
    const std::string written = vido::FILELOAD(site.Update("Update.vbs"));
    // A file without an extension is copied by its own full path rather than by an extension
    // wildcard.
    EXPECT_NE(written.find("oFso.CopyFile \"" + site.Update("vido") + "\", \"" + site.Program() +
                           "/\", True\r\n"),
              std::string::npos)
        << written;
    EXPECT_TRUE(vido::APPEXIT());
    ASSERT_TRUE(Soon([&] {
        return vido::FILELOAD(site.Program("vido")) == Bytes("vido", 300) &&
               vido::FILELOAD(site.Program("vido-scripthost")) == Bytes("vido-scripthost", 200);
    }));
    ASSERT_TRUE(Soon([&] {
        return vt::UpdateSite::Modified(site.Program("vido-scripthost")) ==
               QDateTime(QDate(2016, 12, 28), QTime(9, 15, 0));
    }));
    // The copied program keeps its executable permission.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(site.Program("vido"))).isExecutable());
    EXPECT_TRUE(messages.Messages().empty());
    // The next check finds the program up to date.
    EXPECT_TRUE(vido::NewUpdateRows(offered, vido::LocalUpdateFiles(
                                                 site.Program(), vido::Settings().UpdatePatterns()))
                    .empty());
}

}  // namespace
