// The server access dialog on real files, driven by clicks and keys; the reload against a
// cluster of the test's own whose folder looks like an installed server (Data, bin/pg_ctl).
// The folder's own bin/pg_ctl is a probe that must never run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/filedialog.h"
#include "relata/trelata.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/data/regentry.h"
#include "vido/setup/serverfolder.h"
#include "vido/setup/tlogin.h"
#include "vido/setup/tserver.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/settings.h"

namespace {

// Drives the server configuration dialog end to end. Each ServerDialog test names a FakeServer
// folder in the registry, opens the dialog directly or through RunServerDialog with a ModalScript
// that acts on it and answers the boxes it raises, then checks three things: the pg_hba.conf text,
// the messages MessageRecorder caught, and that the folder's recording pg_ctl left no calls file.
// Two tests call ReloadWithSystemPgCtl alone, with a scripted pg_ctl under a temporary base.
// RealServer tests start a real PostgreSQL cluster and use TCP logins to confirm that saved rows
// take effect, how the reload is chosen, and that lockout edits are refused.
const char* const kServerKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server";
// Windows version value read by the login icon and the reload path; tests write it, or delete it,
// to vary the reported system version.
const char* const kVersionKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A pg_hba.conf laid out as initdb writes it, with the IPv4 and IPv6 marker comments the dialog
// needs. It mixes \n and \r\n endings, so a save can be checked to keep each untouched line byte
// for byte.
const std::string kFile =
    "# TYPE  DATABASE        USER            ADDRESS                 METHOD\n"
    "local   all             all                                     trust\n"
    "# IPv4 local connections:\r\n"
    "host    all             all             127.0.0.1/32            md5\r\n"
    "# IPv6 local connections:\r\n"
    "host    all             all             ::1/128                 md5\r\n";

// ASSERT_TRUE inside this void helper returns only from the helper on failure, so the permission
// change is skipped but the caller carries on.
void MakeExecutable(const QString& path, const std::string& script) {
    ASSERT_TRUE(vido::FILESAVE(path.toStdString(), script));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// Expected whenever the file was written but no reload happened, whether pg_ctl failed or no
// server was proven to serve the folder.
const std::string kNoReload =
    "Nove postavke su snimljene, ali ih server nije ucitao: administrator servera treba da ga "
    "ponovo ucita (reload) ili restartuje.";

// A server folder: <tmp>/<name>/Data with PG_VERSION (of no installed server) and
// pg_hba.conf, and bin/pg_ctl, a recorder of its arguments (one per line).
class FakeServer {
public:
    // The bin/pg_ctl script appends each argument on its own line to bin/calls and exits with
    // exitCode. An empty Calls() therefore shows it never ran, and exitCode 1 lets a test see a
    // failed reload.
    explicit FakeServer(const std::string& name = "srv", int exitCode = 0) {
        // dir_ is constructed before the body runs, so the temporary directory exists here; all of
        // it is removed when the FakeServer is destroyed.
        path_ = dir_.path().toStdString() + "/" + name;
        QDir().mkpath(QString::fromStdString(path_ + "/Data"));
        QDir().mkpath(QString::fromStdString(path_ + "/bin"));
        SetFile(kFile);
        // One of the two Data files the dialog requires before it opens; removing it is refused.
        EXPECT_TRUE(vido::FILESAVE(path_ + "/Data/PG_VERSION", "99\n"));
        // For example, a call "pg_ctl reload -D x" would leave the three lines reload, -D and x in
        // bin/calls.
        MakeExecutable(QString::fromStdString(path_ + "/bin/pg_ctl"),
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname "
                       "\"$0\")/calls\"\nexit " +
                           std::to_string(exitCode) + "\n");
    }
    const std::string& Path() const { return path_; }
    std::string Hba() const { return path_ + "/Data/pg_hba.conf"; }
    void SetFile(const std::string& text) const { ASSERT_TRUE(vido::FILESAVE(Hba(), text)); }
    std::string File() const { return vido::FILELOAD(Hba()); }
    // Tests compare this with an empty string to show the folder's own pg_ctl was never run.
    std::string Calls() const { return vido::FILELOAD(path_ + "/bin/calls"); }
    // The temporary directory one level above Path(); tests use it for files kept outside the
    // server folder.
    std::string Root() const { return dir_.path().toStdString(); }

private:
    // Owns the whole tree built by the constructor.
    QTemporaryDir dir_;
    std::string path_;
};

// Every test starts with the registry Path naming the fixture's FakeServer. It also installs a
// file-dialog hook that records each request and answers with `answer`, or with no selection when
// unset.
class ServerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registry.IsValid());
        // Points the dialog at the fake folder so no chooser is needed; tests that need another
        // folder overwrite this value.
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(server.Path()));
        // An empty list is how the chooser reports a cancel;
        // WithoutTheRegistryValueTheUserPointsAtTheFolder relies on it.
        platform::InstallFileDialogAnswer([this](const platform::FileDialogRequest& r) {
            asked.push_back(r);
            return answer ? std::vector<std::string>{*answer} : std::vector<std::string>{};
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the fixture goes; windows left
        // open by a failed test are closed as well.
        platform::InstallFileDialogAnswer({});
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }

    // Opens the dialog as the login dialog does; `during` acts on it while it is shown.
    // `answers` press buttons of the boxes the dialog opens meanwhile.
    int Run(const std::function<void(vido::TServer*)>& during,
            const std::vector<QString>& answers = {}) {
        // The Do callback runs when the dialog first shows, inside the modal loop RunServerDialog
        // enters; each queued Press then answers one later box, in order.
        vt::ModalScript script;
        int result = -1;
        script.Do(
            [&](QWidget* w) {
                auto* d = qobject_cast<vido::TServer*>(w);
                ASSERT_NE(d, nullptr);
                during(d);
                // Read inside the callback, while the dialog still exists; if the dialog never
                // shows, result stays -1.
                result = d->ModalResult();
            },
            true);
        for (const QString& a : answers) script.Press(a);
        // Returns only after the dialog and every box it raised have closed.
        vido::RunServerDialog(nullptr);
        EXPECT_TRUE(script.Done());
        // Kept so tests can count the dialog (always first) plus each question it asked.
        shown = script.Shown();
        return result;
    }

    // Clicks near the left edge, where the check indicator sits, instead of at the widget's
    // centre.
    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, {4, 8}); }
    // Replaces the text key by key, so the edit's input filter judges each character as it would a
    // user's.
    static void Type(vido::TEditString* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void Press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    vt::RegistryFile registry;
    FakeServer server;
    // Records reported messages such as kNoReload. The yes/no questions answered through Run are
    // not counted here; they appear in `shown`.
    vt::MessageRecorder boxes;
    // Lets tests prove the folder chooser was, or was not, opened.
    std::vector<platform::FileDialogRequest> asked;
    // Unset means the chooser is cancelled.
    std::optional<std::string> answer;
    std::vector<vt::ShownDialog> shown;
};

TEST_F(ServerDialog, OpensWithTheFileRowsAndWritesTheTickedOnes) {
    const int result = Run(
        [this](vido::TServer* d) {
            EXPECT_EQ(d->windowTitle(), "Konfiguracija servera");
            EXPECT_TRUE(d->ChkLok->isChecked());
            EXPECT_EQ(d->EdtLokA->text(), "127");
            EXPECT_EQ(d->EdtLokD->text(), "1");
            EXPECT_EQ(d->LstLokMsk->GetData().ToText(), "/32");
            EXPECT_FALSE(d->ChkNet->isChecked());
            EXPECT_EQ(d->LstNetMsk->GetData().ToText(), "/24");
            EXPECT_EQ(d->LstAllMsk->GetData().ToText(), "/0");
            Tick(d->ChkAll);
            for (auto* e : {d->EdtAllA, d->EdtAllB, d->EdtAllC, d->EdtAllD}) Type(e, "0");
            Type(d->EdtNetA, "1a9.2");  // letters and punctuation are not taken, nor a fourth digit
            // The field already holds 1, 9 and 2 after the filter dropped the letter and the dot,
            // so both of these keys are refused.
            QTest::keyClicks(d->EdtNetA, "23");
            EXPECT_EQ(d->EdtNetA->text(), "192");
            Press(d->BtnOk);
        },
        {"Da"});
    // 1 is the accepted result; 2 is cancel and 0 means still open.
    EXPECT_EQ(result, 1);
    // The new row goes just before the IPv6 marker, with \r\n and scram-sha-256, while every
    // original line stays unchanged. The 192 typed into the network row is not written because
    // that row is unticked.
    EXPECT_EQ(server.File(),
              "# TYPE  DATABASE        USER            ADDRESS                 METHOD\n"
              "local   all             all                                     trust\n"
              "# IPv4 local connections:\r\n"
              "host    all             all             127.0.0.1/32            md5\r\n"
              "host    all    all    0.0.0.0/0    scram-sha-256\r\n"
              "# IPv6 local connections:\r\n"
              "host    all             all             ::1/128                 md5\r\n");
    // A reload was due, yet the folder's own pg_ctl was not the way to do it.
    EXPECT_EQ(server.Calls(), "");
    ASSERT_EQ(boxes.Messages().size(), 1u);  // no server of this folder to reload
    EXPECT_EQ(boxes.Messages()[0].text, kNoReload);
    EXPECT_TRUE(asked.empty());  // the registry named the folder
}

TEST_F(ServerDialog, OpeningToEveryAddressAsksFirst) {
    struct Case {
        const char* name;
        std::function<void(vido::TServer*)> edit;
        std::string question;
        const char* answer;  // nullptr: nothing asked
        bool saved;
    };
    auto all = [](vido::TServer* d) {
        Tick(d->ChkAll);
        for (auto* e : {d->EdtAllA, d->EdtAllB, d->EdtAllC, d->EdtAllD}) Type(e, "0");
    };
    auto netAll = [](vido::TServer* d) {
        Tick(d->ChkNet);
        for (auto* e : {d->EdtNetA, d->EdtNetB, d->EdtNetC, d->EdtNetD}) Type(e, "10");
        d->LstNetMsk->SetData(rt::Value("/0"));
    };
    // The default /24 keeps the row narrow, so no question is asked.
    auto net = [](vido::TServer* d) {
        Tick(d->ChkNet);
        for (auto* e : {d->EdtNetA, d->EdtNetB, d->EdtNetC, d->EdtNetD}) Type(e, "10");
    };
    const std::string allQ =
        "Red \"Sve mreže\" otvara server baze za adrese 0.0.0.0/0 (sve adrese)\nDa li ste sigurni "
        "?";
    const std::vector<Case> cases = {
        {"every network, no", all, allQ, "Ne", false},
        {"every network, yes", all, allQ, "Da", true},
        {"a network row with /0", netAll,
         "Red \"Lokalna mreža\" otvara server baze za adrese 10.10.10.10/0 (sve adrese)\nDa li "
         "ste sigurni ?",
         "Da", true},
        {"a network row with /24", net, "", nullptr, true},
    };
    // Each case starts from kFile with an empty recorder, since a saved case changes the file.
    for (const Case& c : cases) {
        server.SetFile(kFile);
        boxes.Clear();
        bool openAfter = false;
        std::vector<QString> answers;
        if (c.answer) answers.push_back(c.answer);
        Run(
            [&](vido::TServer* d) {
                c.edit(d);
                Press(d->BtnOk);
                // After Ne the dialog stays open with result 0, so it must be closed here for Run
                // to return.
                openAfter = d->ModalResult() == 0;
                if (openAfter) d->close();
            },
            answers);
        EXPECT_EQ(openAfter, !c.saved) << c.name;
        // A case counts as saved exactly when the file differs from kFile afterwards.
        EXPECT_EQ(server.File() != kFile, c.saved) << c.name;
        std::string seen;
        // Joined box texts shown when the count below is wrong, to tell which box was unexpected.
        for (const auto& s : shown) seen += " | " + s.text.simplified().toStdString();
        // shown[0] is the dialog itself; a question adds exactly one more entry.
        ASSERT_EQ(shown.size(), c.answer ? 2u : 1u) << c.name << seen;
        if (c.answer) {
            EXPECT_EQ(shown[1].text.toStdString(), c.question) << c.name;
        }
    }
}

TEST_F(ServerDialog, CancellingLeavesTheFileAlone) {
    // Three ways out: the Cancel button, the Escape key and closing the window.
    const std::vector<std::function<void(vido::TServer*)>> ways = {
        [](vido::TServer* d) { Press(d->BtnCancel); },
        [](vido::TServer* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](vido::TServer* d) { d->close(); },
    };
    for (const auto& way : ways) {
        const int result = Run([&](vido::TServer* d) {
            // Unticking the loopback row is a real change, so an unchanged file proves it was
            // discarded.
            Tick(d->ChkLok);
            way(d);
        });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(server.File(), kFile);
        EXPECT_EQ(server.Calls(), "");
    }
}

TEST_F(ServerDialog, RefusedRowsAndFilesStayUnwrittenWithTheDialogOpen) {
    struct Case {
        const char* name;
        std::string file;
        std::function<void(vido::TServer*)> edit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an octet above 255", kFile,
         [](vido::TServer* d) {
             Tick(d->ChkNet);
             for (auto* e : {d->EdtNetA, d->EdtNetB, d->EdtNetC}) Type(e, "10");
             Type(d->EdtNetD, "300");
         },
         "Adresa u redu \"Lokalna mreža\" nije ispravna !"},
        {"an empty octet", kFile,
         [](vido::TServer* d) {
             Tick(d->ChkAll);
             Type(d->EdtAllA, "0");
         },
         "Adresa u redu \"Sve mreže\" nije ispravna !"},
        {"no mask",
         "# IPv4 local connections:\r\nhost all all 127.0.0.1/28 md5\r\n"
         "# IPv6 local connections:\r\n",
         [](vido::TServer*) {}, "Maska u redu \"Lokalno\" nije odabrana !"},
        {"no markers", "host all all 127.0.0.1/32 md5\r\n", [](vido::TServer*) {},
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"reversed markers", "# IPv6 local connections:\r\n# IPv4 local connections:\r\n",
         [](vido::TServer*) {},
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"an empty file", "", [](vido::TServer*) {},
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
    };
    // Each case writes its own file first, since some cases start from a file other than kFile.
    for (const Case& c : cases) {
        server.SetFile(c.file);
        boxes.Clear();
        bool openAfter = false;
        Run([&](vido::TServer* d) {
            c.edit(d);
            Press(d->BtnOk);
            // isVisible confirms the dialog is still up, not merely unaccepted; it is then closed
            // so Run returns.
            openAfter = d->ModalResult() == 0 && d->isVisible();
            d->close();
        });
        EXPECT_TRUE(openAfter) << c.name;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Messages()[0].text, c.message) << c.name;
        // Even files the dialog could not use are left byte for byte as they were.
        EXPECT_EQ(server.File(), c.file) << c.name;
        EXPECT_EQ(server.Calls(), "") << c.name;
    }
}

TEST_F(ServerDialog, NothingFromTheChosenFolderRunsWhateverTheSystemVersion) {
    for (const char* version :
         {static_cast<const char*>(nullptr), "", "5.1", "5.0", "6.1", "10.0"}) {
        // A new folder each round, so a calls file from an earlier round cannot mask a run.
        FakeServer fresh;
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(fresh.Path()));
        if (version) vido::REGWRITEENTRY(kVersionKey, "CurrentVersion", rt::Value(version));
        else vido::REGDELETEENTRY(kVersionKey, "CurrentVersion");
        boxes.Clear();
        const std::string name = version ? version : "(none)";
        // Shown directly rather than through RunServerDialog, so OK is handled in place and
        // ModalResult can be read right after.
        vido::TServer d;
        d.Create();
        d.show();
        Press(d.BtnOk);
        EXPECT_EQ(d.ModalResult(), 1) << name;
        EXPECT_EQ(fresh.Calls(), "") << name;
        ASSERT_EQ(boxes.Messages().size(), 1u) << name;
        EXPECT_EQ(boxes.Messages()[0].text, kNoReload) << name;
    }
}

// pg_ctl reload signals whatever process the folder's postmaster.pid names, here one of
// ours: it runs only for the folder of the server the program's connection serves.
TEST_F(ServerDialog, TheInstalledPgCtlSignalsOnlyTheConnectedServer) {
    // Base directory given to ReloadWithSystemPgCtl; its 99 subfolder matches FakeServer's
    // PG_VERSION, so 99/bin/pg_ctl is the one that signals.
    QTemporaryDir root;
    QDir().mkpath(root.filePath("99/bin"));
    // As the installed pg_ctl reload does: SIGHUP to the pid of <data>/postmaster.pid.
    MakeExecutable(root.filePath("99/bin/pg_ctl"),
                   "#!/bin/sh\n[ \"$1\" = reload ] && kill -HUP \"$(head -n 1 "
                   "\"$3/postmaster.pid\")\"\n");
    // A second folder whose Data belongs to a different server.
    FakeServer other("other");
    const std::string alias = root.filePath("alias").toStdString();
    // A link to the fixture's folder. The matching case names alias/Data as served, so the reload
    // must recognise it as server.Path()/Data.
    ASSERT_TRUE(QFile::link(QString::fromStdString(server.Path()), QString::fromStdString(alias)));
    struct Case {
        const char* name;
        std::string served;  // the connection's data_directory
        bool reloads;
    } cases[] = {
        {"the connection cannot tell", "", false},
        {"another server's folder", other.Path() + "/Data", false},
        {"a folder that is not there", server.Path() + "/Gone", false},
        {"the chosen folder's server", alias + "/Data", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sleeping child whose pid goes into postmaster.pid; a SIGHUP ends it, showing the
        // signal was sent.
        QProcess ours;
        ours.start("sleep", {"60"});
        ASSERT_TRUE(ours.waitForStarted());
        // First line is the pid read by the script; second is the data folder.
        ASSERT_TRUE(
            vido::FILESAVE(server.Path() + "/Data/postmaster.pid",
                           std::to_string(ours.processId()) + "\n" + server.Path() + "/Data\n"));
        // Returns true only when it ran the base's pg_ctl for a server the connection proved to be
        // the folder's.
        EXPECT_EQ(vido::ReloadWithSystemPgCtl(server.Path(), c.served, root.path().toStdString()),
                  c.reloads);
        // pg_ctl has ended: a signal it sent has arrived.
        EXPECT_EQ(ours.waitForFinished(c.reloads ? 10000 : 300), c.reloads) << "signalled";
        // Children that were never signalled are still sleeping and are killed here.
        ours.kill();
        ours.waitForFinished();
    }
    // Only the base's pg_ctl may run; the folder's own never does.
    EXPECT_EQ(server.Calls(), "");
}

// The chosen folder is a link that is turned to another folder the moment pg_ctl starts:
// pg_ctl must still be given the folder that was checked, never the link.
TEST_F(ServerDialog, ALinkFlippedAfterTheCheckSignalsTheCheckedServer) {
    QTemporaryDir root;
    QDir().mkpath(root.filePath("99/bin"));
    // A second server folder the link is redirected to once pg_ctl starts.
    FakeServer decoy("decoy");
    const std::string chosen = root.filePath("chosen").toStdString();
    ASSERT_TRUE(QFile::link(QString::fromStdString(server.Path()), QString::fromStdString(chosen)));
    // The fake pg_ctl turns the link to the decoy first, then signals as the real one does.
    MakeExecutable(
        root.filePath("99/bin/pg_ctl"),
        "#!/bin/sh\nln -sfn '" + decoy.Path() + "' '" + chosen +
            "'\n[ \"$1\" = reload ] && kill -HUP \"$(head -n 1 \"$3/postmaster.pid\")\"\n");
    // One sleeper per folder, so a signal to the wrong server is seen as well as a missing one.
    QProcess served, other;
    for (QProcess* p : {&served, &other}) {
        p->start("sleep", {"60"});
        ASSERT_TRUE(p->waitForStarted());
    }
    // Each folder's postmaster.pid names its own sleeper.
    for (auto [folder, process] :
         {std::pair{server.Path(), &served}, std::pair{decoy.Path(), &other}})
        ASSERT_TRUE(
            vido::FILESAVE(folder + "/Data/postmaster.pid",
                           std::to_string(process->processId()) + "\n" + folder + "/Data\n"));
    // The chosen path is the link; served names the real folder, which the check resolves to.
    EXPECT_TRUE(
        vido::ReloadWithSystemPgCtl(chosen, server.Path() + "/Data", root.path().toStdString()));
    EXPECT_TRUE(served.waitForFinished(10000)) << "the checked server was not signalled";
    EXPECT_FALSE(other.waitForFinished(300)) << "the decoy was signalled";
    for (QProcess* p : {&served, &other}) {
        p->kill();
        p->waitForFinished();
    }
}

TEST_F(ServerDialog, AFolderWithShellCharactersRunsNothing) {
    // The name holds a space, a semicolon and a command, to see whether any shell splits it.
    FakeServer odd("my srv;touch pwned");
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(odd.Path()));
    const QString cwd = QDir::currentPath();
    // The working directory becomes the folder's parent, so a command split out of the name would
    // create its file exactly where the last check looks.
    QDir::setCurrent(QString::fromStdString(odd.Root()));
    vido::TServer d;
    d.Create();
    d.show();
    Press(d.BtnOk);
    // Restored straight after OK, before any assertion can end the test.
    QDir::setCurrent(cwd);
    EXPECT_EQ(d.ModalResult(), 1);
    EXPECT_EQ(odd.Calls(), "");
    // No file from the name's command was created, and the folder's pg_ctl recorded nothing.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(odd.Root() + "/pwned")));
}

TEST_F(ServerDialog, AFolderWithoutAServersDataIsRefused) {
    struct Case {
        const char* name;
        const char* removed;  // under Data
    };
    for (const Case& c :
         std::vector<Case>{{"no PG_VERSION", "PG_VERSION"}, {"no pg_hba.conf", "pg_hba.conf"}}) {
        FakeServer fresh;
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(fresh.Path()));
        // Removes one of the two required Data files.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(fresh.Path() + "/Data/" + c.removed)));
        boxes.Clear();
        // A script with no actions only records what is shown; nothing shown proves the dialog
        // never opened.
        vt::ModalScript script;
        vido::RunServerDialog(nullptr);
        EXPECT_EQ(script.Shown().size(), 0u) << c.name;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
        // The message quotes the Data folder and the file it lacks.
        EXPECT_EQ(boxes.Messages()[0].text, "Direktorijum " + fresh.Path() +
                                                "/Data nije direktorijum podataka servera baze "
                                                "(nema " +
                                                c.removed + ") !")
            << c.name;
        EXPECT_EQ(fresh.Calls(), "") << c.name;
    }
}

// The access file read only when it is a file of its own of an access file's size.
std::string Unreadable(const std::string& hba) {
    // Built from the access file's path, so each case is checked against its own folder.
    return "Fajl " + hba +
           " se ne moze procitati: nije obican fajl (veza ili direktorijum), veci je od 1 MB, ili "
           "mu nije dozvoljen pristup. Nista nije promenjeno.";
}

TEST_F(ServerDialog, AnAccessFileThatIsNoFileOfItsOwnIsNeitherReadNorWritten) {
    // A copy of kFile outside the Data folder; it must still hold kFile after every case.
    const std::string elsewhere = server.Root() + "/elsewhere.conf";
    ASSERT_TRUE(vido::FILESAVE(elsewhere, kFile));
    // Sparse: 3 GB that take no room.
    const std::string big = server.Root() + "/big.conf";
    ASSERT_TRUE(vido::FILESAVE(big, kFile));
    // 3 << 30 bytes is 3 GB, far above the 1 MB the message names; truncate extends the file
    // without writing data.
    ASSERT_EQ(::truncate(big.c_str(), off_t(3) << 30), 0);
    // Replaces the access file with a symlink to target at the same path.
    auto linkTo = [](const std::string& target) {
        return [target](const std::string& hba) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(hba)));
            ASSERT_EQ(::symlink(target.c_str(), hba.c_str()), 0);
        };
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"a link to another file", linkTo(elsewhere)},
        {"a link to a file of 3 GB", linkTo(big)},
        {"a file of 3 GB",
         [](const std::string& hba) { ASSERT_EQ(::truncate(hba.c_str(), off_t(3) << 30), 0); }},
    };
    for (const Case& c : cases) {
        FakeServer fresh;
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(fresh.Path()));
        // ASSERT inside the lambda only leaves the lambda, so the fatal failure is checked here.
        ASSERT_NO_FATAL_FAILURE(c.make(fresh.Hba())) << c.name;
        boxes.Clear();
        vt::ModalScript script;
        vido::RunServerDialog(nullptr);
        EXPECT_EQ(script.Shown().size(), 0u) << c.name;  // never shown
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Messages()[0].text, Unreadable(fresh.Hba())) << c.name;
        EXPECT_EQ(fresh.Calls(), "") << c.name;
    }
    // No case wrote through the link to the other file.
    EXPECT_EQ(vido::FILELOAD(elsewhere), kFile);

    // A link put in place while the dialog asks before saving: nothing is written through it.
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(server.Path()));
    boxes.Clear();
    vido::TServer d;
    d.Create();
    d.show();
    // Opening to every address, so OK raises the confirmation question.
    Tick(d.ChkAll);
    for (auto* e : {d.EdtAllA, d.EdtAllB, d.EdtAllC, d.EdtAllD}) Type(e, "0");
    vt::ModalScript script;
    // Runs when the question shows, between the check made on opening and the write: it swaps in
    // the link, then answers Da.
    script.Do(
        [&](QWidget* question) {
            linkTo(elsewhere)(server.Hba());
            for (auto* b : question->findChildren<QPushButton*>())
                if (b->text().remove('&') == "Da") return b->click();
        },
        true);
    // The question, and so the link swap, happens during this click.
    Press(d.BtnOk);
    EXPECT_TRUE(script.Done());
    // The write was refused, so the dialog stays open with result 0.
    EXPECT_EQ(d.ModalResult(), 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Neuspesan upis fajla pg_hba.conf !");
    EXPECT_EQ(vido::FILELOAD(elsewhere), kFile);
    // The link is left as placed, neither followed nor replaced.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(server.Hba())).isSymLink());
    EXPECT_EQ(server.Calls(), "");
}

TEST_F(ServerDialog, AFailedReloadOrWriteIsReported) {
    // Its pg_ctl exits 1, and this folder is the one the dialog uses.
    FakeServer failing("srv", 1);
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(failing.Path()));
    vido::TServer d;
    d.Create();
    d.show();
    Press(d.BtnOk);
    EXPECT_EQ(d.ModalResult(), 1);  // the file is written; only the reload failed
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, kNoReload);

    // A write that fails (a file-size limit stands in for a full disk, also for root).
    boxes.Clear();
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(server.Path()));
    vido::TServer w;
    w.Create();
    w.show();
    // A 16-byte soft file-size limit makes writing kFile fail with EFBIG. SIGXFSZ, which would
    // otherwise end the process, is ignored meanwhile, and both are restored right after the
    // click.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    Press(w.BtnOk);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    // A failed write keeps the dialog open with result 0.
    EXPECT_EQ(w.ModalResult(), 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Neuspesan upis fajla pg_hba.conf !");
    // The file still holds the whole of kFile, not a 16-byte piece of it.
    EXPECT_EQ(server.File(), kFile);
    EXPECT_EQ(server.Calls(), "");
}

TEST_F(ServerDialog, WithoutTheRegistryValueTheUserPointsAtTheFolder) {
    // An empty value makes the dialog ask for the folder.
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(""));
    // The chooser returns a file inside the folder; the loopback row read below shows the dialog
    // used that file's folder.
    answer = server.Path() + "/OpenSSL License.txt";
    const int result = Run([](vido::TServer* d) {
        EXPECT_TRUE(d->ChkLok->isChecked());
        Press(d->BtnOk);
    });
    // Clears the no-reload message from this save before the second part.
    boxes.Clear();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Server direktorijum");
    // The chooser suggests this file name, with no filters and a single choice.
    EXPECT_EQ(asked[0].defaultName, "OpenSSL License.txt");
    EXPECT_TRUE(asked[0].filters.empty());
    EXPECT_FALSE(asked[0].multiple);
    EXPECT_EQ(asked[0].mode, platform::FileDialogRequest::Mode::Open);
    EXPECT_EQ(server.Calls(), "");

    // Cancelled: the message, and the dialog is never shown.
    answer.reset();
    // The value is deleted outright this time, not just emptied.
    vido::REGDELETEENTRY(kServerKey, "Path");
    const std::string before = server.File();
    vt::ModalScript script;
    vido::RunServerDialog(nullptr);
    EXPECT_EQ(script.Shown().size(), 0u);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Server baze mora biti odabran");
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_EQ(server.File(), before);
    vido::TServer d;
    // Created with no folder and the chooser cancelled, the dialog reports cancel straight away.
    d.Create();
    EXPECT_EQ(d.ModalResult(), 2);
}

TEST_F(ServerDialog, TheLoginIconWarnsOnANewerSystem) {
    struct Case {
        const char* version;
        const char* answerText;  // nullptr: no question expected
        bool opens;
    };
    for (const Case& c :
         std::vector<Case>{{"6.1", "Ne", false}, {"6.1", "Da", true}, {"5.1", nullptr, true}}) {
        vido::REGWRITEENTRY(kVersionKey, "CurrentVersion", rt::Value(c.version));
        vido::TLogIn login;
        login.Create();
        vt::ModalScript script;
        // Press answers the warning; Escape closes the server dialog if it opens.
        if (c.answerText) script.Press(c.answerText);
        if (c.opens) script.Key(Qt::Key_Escape);
        login.BaseConfig();
        EXPECT_TRUE(script.Done()) << c.version;
        std::vector<QString> titles;
        for (const auto& s : script.Shown()) titles.push_back(s.title);
        std::vector<QString> want;
        if (c.answerText) want.push_back("Paznja");
        if (c.opens) want.push_back("Konfiguracija servera");
        EXPECT_EQ(titles, want) << c.version << " " << (c.answerText ? c.answerText : "");
        if (c.answerText) {
            // The warning names the server's Data folder through the $SERVER$ placeholder.
            EXPECT_TRUE(script.Shown()[0].text.contains("$SERVER$\\Data")) << c.version;
        }
    }
    // Every case ends with Ne or Escape, so the file is never written.
    EXPECT_EQ(server.File(), kFile);
}

// --- a real server -------------------------------------------------------------------------

std::string PgBin() {
    // Picks the numerically highest version, so 16 comes after 9 where a text sort would put 9
    // last. It returns empty when none is installed, which makes every RealServer test skip.
    QDir base("/usr/lib/postgresql");
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? "" : base.filePath(versions.last() + "/bin").toStdString();
}

// Runs a server program as the cluster's owner (postgres when the test runs as root).
QStringList AsOwner(const std::string& program, const QStringList& args) {
    QStringList all;
    // initdb and pg_ctl refuse to run as root, so under root the command runs as postgres.
    if (geteuid() == 0)
        all << "runuser"
            << "-u"
            << "postgres"
            << "--";
    all << QString::fromStdString(program);
    return all + args;
}

// A port nobody listens on now: bound to 0, read back, released.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The zeroed sin_port asks the kernel to choose a free port.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Stays 0 if bind or getsockname fails, which callers reject with ASSERT_GT or see as an
    // unreachable port.
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

int RunProgram(const QStringList& command) {
    QProcess p;
    // The program's output goes straight to the test log.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(command.first(), command.mid(1));
    // -1 after two minutes without finishing or after a crash, so any check against 0 fails.
    if (!p.waitForFinished(120000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class RealServer : public ::testing::Test {
protected:
    // Builds and starts a fresh cluster per test, then points the program's settings and the PG
    // variables at it.
    void SetUp() override {
        bin = PgBin();
        if (bin.empty()) GTEST_SKIP() << "no PostgreSQL server programs";
        ASSERT_TRUE(registry.IsValid() && dir.isValid());
        path = dir.path().toStdString() + "/srv";
        QDir().mkpath(QString::fromStdString(path + "/bin"));
        QDir().mkpath(QString::fromStdString(path + "/sock"));
        // Others need read and execute on the temporary directory and the server folder to reach
        // Data and sock when the test runs as root.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup;
        for (const std::string& d : {dir.path().toStdString(), path})
            QFile::setPermissions(QString::fromStdString(d), open);
        // Under root, postgres must own the socket folder, and Data must be its own folder with
        // mode 700, as initdb and the server demand.
        if (geteuid() == 0) {
            ASSERT_EQ(RunProgram({"chown", "postgres:", QString::fromStdString(path + "/sock")}),
                      0);
            ASSERT_EQ(RunProgram({"install", "-d", "-o", "postgres", "-m", "700",
                                  QString::fromStdString(path + "/Data")}),
                      0);
        }
        // Local socket logins are trusted, while TCP logins need a scram-sha-256 password;
        // TcpLogin relies on that difference.
        ASSERT_EQ(RunProgram(AsOwner(bin + "/initdb",
                                     {"-D", QString::fromStdString(path + "/Data"), "-U",
                                      "postgres", "--auth-local=trust", "--auth-host=scram-sha-256",
                                      "-E", "UTF8", "--no-locale"})),
                  0);
        port = FreePort();
        ASSERT_GT(port, 0);
        ASSERT_EQ(RunProgram(AsOwner(bin + "/pg_ctl",
                                     {"-D", QString::fromStdString(path + "/Data"), "-l",
                                      QString::fromStdString(path + "/Data/log"), "-w", "-o",
                                      QString("-p %1 -k %2 -c listen_addresses=127.0.0.1")
                                          .arg(port)
                                          .arg(QString::fromStdString(path + "/sock")),
                                      "start"})),
                  0);
        // Lets TearDown stop only a server that actually started.
        started = true;
        // The folder's own pg_ctl would reload the server: it must never be the one run.
        MakeExecutable(QString::fromStdString(path + "/bin/pg_ctl"),
                       "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\nexec " + bin +
                           "/pg_ctl \"$@\"\n");
        ASSERT_TRUE(AdminExec("create role tester login password 'Tajna 1'"));
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(path));
        // The original values, or their absence, are saved so TearDown can restore them exactly.
        for (const char* name : {"VIDO_SETTINGS", "PGHOST", "PGPORT", "PGUSER", "PGPASSWORD"})
            if (const char* v = std::getenv(name)) savedEnv.emplace_back(name, v);
            else savedEnv.emplace_back(name, std::nullopt);
        ::setenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8().constData(), 1);
        // The program starts on the socket as postgres; tests switch the user, host or port as
        // needed.
        UseProgramConnection(Socket(), "postgres", "");
    }
    void TearDown() override {
        // Variables are restored before the server stops, so a failed stop cannot leave them
        // changed.
        for (const auto& [name, value] : savedEnv)
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        if (started)
            RunProgram(AsOwner(bin + "/pg_ctl", {"-D", QString::fromStdString(path + "/Data"), "-m",
                                                 "immediate", "-w", "stop"}));
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }

    std::string Socket() const { return path + "/sock"; }
    // Opens a separate superuser connection over the socket for each statement, apart from the
    // program's connection.
    bool AdminExec(const std::string& sql) const {
        auto admin = relata::TRelata::New();
        if (!admin->Connect("host=" + Socket() + " port=" + std::to_string(port) +
                            " user=postgres dbname=postgres"))
            return false;
        const bool ok = admin->Exec(sql, false);
        admin->DisConnect();
        return ok;
    }
    // The program's connection as its settings name it; the variables say the same, so
    // neither can steer it elsewhere.
    void UseProgramConnection(const std::string& host, const std::string& user,
                              const std::string& password, int atPort = 0) const {
        // 0 means the fixture's port; tests pass a FreePort() result to make the connection fail.
        const int p = atPort ? atPort : port;
        vido::Settings settings;
        settings.SetValue(vido::Settings::kDbHost, QString::fromStdString(host));
        settings.SetValue(vido::Settings::kDbPort, p);
        settings.SetValue(vido::Settings::kDbName, "postgres");
        settings.SetValue(vido::Settings::kDbUser, QString::fromStdString(user));
        settings.SetValue(vido::Settings::kDbPassword, QString::fromStdString(password));
        ::setenv("PGHOST", host.c_str(), 1);
        ::setenv("PGPORT", std::to_string(p).c_str(), 1);
        ::setenv("PGUSER", user.c_str(), 1);
        ::setenv("PGPASSWORD", password.c_str(), 1);
    }
    std::string Hba() const { return vido::FILELOAD(path + "/Data/pg_hba.conf"); }
    std::string Calls() const { return vido::FILELOAD(path + "/bin/calls"); }

    bool TcpLogin(const std::string& user = "tester") const {
        auto c = relata::TRelata::New();
        const bool ok = c->Connect("host=127.0.0.1 port=" + std::to_string(port) + " user=" + user +
                                   " password='Tajna 1' dbname=postgres "
                                   "connect_timeout=5");
        c->DisConnect();
        return ok;
    }
    // The server reads its files again shortly after the signal.
    bool TcpLoginBecomes(bool want, const std::string& user = "tester") const {
        // Up to 100 tries 100 ms apart, about ten seconds plus connect time, for the server to
        // reread its files.
        for (int i = 0; i < 100; ++i) {
            if (TcpLogin(user) == want) return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Shows the dialog directly, optionally saves a screenshot before the edit, then presses OK
    // and expects it accepted.
    void Apply(const std::function<void(vido::TServer&)>& edit, const char* screenshot = nullptr) {
        vido::TServer d;
        d.Create();
        d.show();
        if (screenshot) vt::SaveScreenshot(&d, screenshot);
        edit(d);
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        EXPECT_EQ(d.ModalResult(), 1);
    }

    vt::RegistryFile registry;
    vt::MessageRecorder boxes;
    QTemporaryDir dir;
    std::string bin, path;
    int port = 0;
    bool started = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};

TEST_F(RealServer, TheDialogOpensAndClosesTheServerToTcpClients) {
    // initdb's own file: the loopback row, its IPv6 and replication lines passed over or
    // falling to the same row.
    ASSERT_TRUE(TcpLoginBecomes(true));
    // The dialog needs this marker in initdb's file; the file is printed if it is absent.
    ASSERT_NE(vido::FILELOAD(path + "/Data/pg_hba.conf").find("# IPv4 local connections:"),
              std::string::npos)
        << vido::FILELOAD(path + "/Data/pg_hba.conf");
    Apply(
        [](vido::TServer& d) {
            EXPECT_TRUE(d.ChkLok->isChecked());
            EXPECT_EQ(d.EdtLokA->text() + "." + d.EdtLokB->text() + "." + d.EdtLokC->text() + "." +
                          d.EdtLokD->text(),
                      "127.0.0.1");
            EXPECT_EQ(d.LstLokMsk->GetData().ToText(), "/32");
            EXPECT_FALSE(d.ChkNet->isChecked());
            EXPECT_FALSE(d.ChkAll->isChecked());
            QTest::mouseClick(d.ChkLok, Qt::LeftButton, {}, {4, 8});  // untick
        },
        "tserver");
    // Once the reload has happened, with the loopback row gone, TCP logins are refused.
    EXPECT_TRUE(TcpLoginBecomes(false))
        << vido::FILELOAD(path + "/Data/pg_hba.conf") << vido::FILELOAD(path + "/Data/log");
    Apply([](vido::TServer& d) {
        // Ticks the row again only if it is off, then fills its four fields.
        if (!d.ChkLok->isChecked()) QTest::mouseClick(d.ChkLok, Qt::LeftButton, {}, {4, 8});
        // With each field's text selected, the typing below replaces it.
        for (auto* e : {d.EdtLokA, d.EdtLokB, d.EdtLokC, d.EdtLokD}) e->selectAll();
        QTest::keyClicks(d.EdtLokA, "127");
        QTest::keyClicks(d.EdtLokB, "0");
        QTest::keyClicks(d.EdtLokC, "0");
        QTest::keyClicks(d.EdtLokD, "1");
    });
    EXPECT_TRUE(TcpLoginBecomes(true));
    // Any message in this test counts as a failure.
    for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.title << ": " << m.text;
    EXPECT_EQ(Calls(), "");
    // The re-added row is written just before the IPv6 marker.
    EXPECT_NE(Hba().find("host    all    all    127.0.0.1/32    scram-sha-256\r\n"
                         "# IPv6 local connections:"),
              std::string::npos)
        << Hba();
}

TEST_F(RealServer, TheReloadGoesOverTheProgramsConnectionElseTheInstalledServer) {
    struct Case {
        const char* name;
        const char* user;
        bool grant;      // pg_reload_conf granted to the role
        bool settings;   // the role may read the server's settings (its data_directory)
        bool reachable;  // the settings name this server
        bool overSql;    // reloaded over the connection
    };
    // Restored after each case so the next starts with TCP logins allowed.
    const std::string original = Hba();
    // Only a superuser or a role granted pg_reload_conf reloads over SQL; otherwise the installed
    // pg_ctl is the only way.
    const std::vector<Case> cases = {
        {"a superuser", "postgres", false, false, true, true},
        {"a role granted the reload", "tester", true, false, true, true},
        {"a role that may read the settings", "tester", false, true, true, false},
        {"a role without the grant", "tester", false, false, true, false},
        {"no connection", "postgres", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Grants and revokes are set on every round, so no case inherits the previous one's
        // rights.
        ASSERT_TRUE(
            AdminExec(std::string(c.grant ? "grant execute on function pg_reload_conf() to"
                                          : "revoke execute on function pg_reload_conf() from") +
                      " tester"));
        ASSERT_TRUE(AdminExec(std::string(c.settings ? "grant pg_read_all_settings to"
                                                     : "revoke pg_read_all_settings from") +
                              " tester"));
        // An unused port leaves the program without a connection.
        UseProgramConnection(Socket(), c.user, "", c.reachable ? port : FreePort());
        boxes.Clear();
        Apply([](vido::TServer& d) { QTest::mouseClick(d.ChkLok, Qt::LeftButton, {}, {4, 8}); });
        // Without the reload over the connection only the installed server's pg_ctl is left,
        // for a server the connection proves to be the folder's; it refuses to run as root.
        const bool reloaded = c.overSql || (c.settings && geteuid() != 0);
        if (reloaded) {
            EXPECT_TRUE(TcpLoginBecomes(false)) << c.name;
            EXPECT_TRUE(boxes.Messages().empty()) << c.name;
        } else {
            // Gives an unwanted reload time to take effect before checking that logins still work.
            QThread::msleep(300);
            EXPECT_TRUE(TcpLogin()) << c.name;
            ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
            EXPECT_EQ(boxes.Messages()[0].text, kNoReload) << c.name;
        }
        EXPECT_EQ(Calls(), "") << c.name;
        // Rewrites the original file and reloads as superuser, independent of the case's rights.
        ASSERT_TRUE(vido::SaveHbaFile(path + "/Data/pg_hba.conf", original));
        ASSERT_TRUE(AdminExec("select pg_reload_conf()"));
        ASSERT_TRUE(TcpLoginBecomes(true)) << c.name;
    }
}

TEST_F(RealServer, AShopsOwnLinesSurviveAnUnchangedSave) {
    ASSERT_TRUE(AdminExec("create role refused login password 'Tajna 1'"));
    // Adds a reject row, an indented commented row, a hostssl row and a second reject row between
    // the markers, with plain \n endings.
    const std::string file =
        "local   all   all   trust\n"
        "# IPv4 local connections:\n"
        "host    all   refused   127.0.0.1/32   reject\n"
        "   # host all all 10.0.0.0/8 md5\n"
        "hostssl all   all   10.1.0.0/16   scram-sha-256\n"
        "host    all   all   10.2.0.0/16   reject\n"
        "host    all   all   127.0.0.1/32   scram-sha-256\n"
        "# IPv6 local connections:\n"
        "host    all   all   ::1/128   scram-sha-256\n";
    ASSERT_TRUE(vido::SaveHbaFile(path + "/Data/pg_hba.conf", file));
    ASSERT_TRUE(AdminExec("select pg_reload_conf()"));
    // The reject row is in force before the dialog opens.
    ASSERT_TRUE(TcpLoginBecomes(false, "refused"));
    ASSERT_TRUE(TcpLogin());
    Apply([](vido::TServer& d) {
        EXPECT_TRUE(d.ChkLok->isChecked());
        EXPECT_FALSE(d.ChkNet->isChecked());  // neither the comment nor a refusal is a row
    });
    // An OK with no edits leaves every byte unchanged, including line endings and the reject rows.
    EXPECT_EQ(Hba(), file);
    QThread::msleep(200);
    EXPECT_TRUE(TcpLogin());
    // The reject row still blocks its role after the save.
    EXPECT_FALSE(TcpLogin("refused"));
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(Calls(), "");
}

TEST_F(RealServer, AChangeThatWouldLockTheProgramOutIsRefused) {
    struct Case {
        const char* name;
        std::string programHost;
        std::function<void(vido::TServer&)> edit;
        bool refused;
    };
    auto untick = [](vido::TServer& d) { QTest::mouseClick(d.ChkLok, Qt::LeftButton, {}, {4, 8}); };
    auto otherLoopback = [](vido::TServer& d) {
        d.EdtLokD->selectAll();
        QTest::keyClicks(d.EdtLokD, "2");
    };
    auto network = [](vido::TServer& d) {
        QTest::mouseClick(d.ChkNet, Qt::LeftButton, {}, {4, 8});
        for (auto* e : {d.EdtNetA, d.EdtNetB, d.EdtNetC, d.EdtNetD}) QTest::keyClicks(e, "10");
    };
    // A localhost host counts as loopback; over the socket no host row applies, so unticking is
    // allowed.
    const std::vector<Case> cases = {
        {"unticking the loopback", "127.0.0.1", untick, true},
        {"the loopback by name", "localhost", untick, true},
        {"another loopback address", "127.0.0.1", otherLoopback, true},
        {"a network added", "127.0.0.1", network, false},
        {"over the socket the rows do not matter", "", untick, false},
    };
    const std::string original = Hba();
    for (const Case& c : cases) {
        // Each case starts from the original file with the server reloaded on it.
        ASSERT_TRUE(vido::SaveHbaFile(path + "/Data/pg_hba.conf", original));
        ASSERT_TRUE(AdminExec("select pg_reload_conf()"));
        // The program connects as tester with its password, over TCP or the socket as the case
        // sets.
        UseProgramConnection(c.programHost.empty() ? Socket() : c.programHost, "tester", "Tajna 1");
        boxes.Clear();
        vido::TServer d;
        d.Create();
        d.show();
        c.edit(d);
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        if (c.refused) {
            // A refused change keeps the dialog open and the file unchanged.
            EXPECT_EQ(d.ModalResult(), 0) << c.name;
            ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
            EXPECT_EQ(boxes.Messages()[0].text,
                      "Posle ove promene program ne bi mogao da se poveze na bazu. Promena nije "
                      "snimljena.")
                << c.name;
            EXPECT_EQ(Hba(), original) << c.name;
        } else {
            EXPECT_EQ(d.ModalResult(), 1) << c.name;
            EXPECT_NE(Hba(), original) << c.name;
        }
        EXPECT_EQ(Calls(), "") << c.name;
    }
}

}  // namespace
