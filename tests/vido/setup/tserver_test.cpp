// The server access dialog on real files, driven by clicks and keys; the reload against a
// cluster of the test's own whose folder looks like an installed server (Data, bin/pg_ctl).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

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
#include "vido/setup/tlogin.h"
#include "vido/setup/tserver.h"
#include "vido/shell/filehelpers.h"

namespace {

const char* const kServerKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server";
const char* const kVersionKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

const std::string kFile =
    "# TYPE  DATABASE        USER            ADDRESS                 METHOD\n"
    "local   all             all                                     trust\n"
    "# IPv4 local connections:\r\n"
    "host    all             all             127.0.0.1/32            md5\r\n"
    "# IPv6 local connections:\r\n"
    "host    all             all             ::1/128                 md5\r\n";

void MakeExecutable(const QString& path, const std::string& script) {
    ASSERT_TRUE(vido::FILESAVE(path.toStdString(), script));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// A server folder: <tmp>/<name>/Data/pg_hba.conf and bin/pg_ctl, a recorder of its
// arguments (one per line) that exits with the given status.
class FakeServer {
public:
    explicit FakeServer(const std::string& name = "srv", int exitCode = 0) {
        path_ = dir_.path().toStdString() + "/" + name;
        QDir().mkpath(QString::fromStdString(path_ + "/Data"));
        QDir().mkpath(QString::fromStdString(path_ + "/bin"));
        SetFile(kFile);
        MakeExecutable(QString::fromStdString(path_ + "/bin/pg_ctl"),
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname "
                       "\"$0\")/calls\"\nexit " +
                           std::to_string(exitCode) + "\n");
    }
    const std::string& Path() const { return path_; }
    std::string Hba() const { return path_ + "/Data/pg_hba.conf"; }
    void SetFile(const std::string& text) const { ASSERT_TRUE(vido::FILESAVE(Hba(), text)); }
    std::string File() const { return vido::FILELOAD(Hba()); }
    std::string Calls() const { return vido::FILELOAD(path_ + "/bin/calls"); }
    std::string Root() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
    std::string path_;
};

class ServerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registry.IsValid());
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(server.Path()));
        platform::InstallFileDialogAnswer([this](const platform::FileDialogRequest& r) {
            asked.push_back(r);
            return answer ? std::vector<std::string>{*answer} : std::vector<std::string>{};
        });
    }
    void TearDown() override {
        platform::InstallFileDialogAnswer({});
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }

    // Opens the dialog as the login dialog does; `during` acts on it while it is shown.
    int Run(const std::function<void(vido::TServer*)>& during) {
        vt::ModalScript script;
        int result = -1;
        script.Do(
            [&](QWidget* w) {
                auto* d = qobject_cast<vido::TServer*>(w);
                ASSERT_NE(d, nullptr);
                during(d);
                result = d->ModalResult();
            },
            true);
        vido::RunServerDialog(nullptr);
        EXPECT_TRUE(script.Done());
        shown = script.Shown();
        return result;
    }

    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, {4, 8}); }
    static void Type(vido::TEditString* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void Press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    vt::RegistryFile registry;
    FakeServer server;
    vt::MessageRecorder boxes;
    std::vector<platform::FileDialogRequest> asked;
    std::optional<std::string> answer;
    std::vector<vt::ShownDialog> shown;
};

TEST_F(ServerDialog, OpensWithTheFileRowsAndWritesTheTickedOnes) {
    const int result = Run([this](vido::TServer* d) {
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
        QTest::keyClicks(d->EdtNetA, "23");
        EXPECT_EQ(d->EdtNetA->text(), "192");
        Press(d->BtnOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(server.File(),
              "# TYPE  DATABASE        USER            ADDRESS                 METHOD\n"
              "local   all             all                                     trust\n"
              "# IPv4 local connections:\r\n"
              "host    all    all    127.0.0.1/32    md5\r\n"
              "host    all    all    0.0.0.0/0    md5\r\n"
              "# IPv6 local connections:\r\n"
              "host    all             all             ::1/128                 md5\r\n");
    EXPECT_EQ(server.Calls(), "reload\n-D\n" + server.Path() + "/Data\n-s\n");
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(asked.empty());  // the registry named the folder
}

TEST_F(ServerDialog, CancellingLeavesTheFileAlone) {
    const std::vector<std::function<void(vido::TServer*)>> ways = {
        [](vido::TServer* d) { Press(d->BtnCancel); },
        [](vido::TServer* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](vido::TServer* d) { d->close(); },
    };
    for (const auto& way : ways) {
        const int result = Run([&](vido::TServer* d) {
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
    for (const Case& c : cases) {
        server.SetFile(c.file);
        boxes.Clear();
        bool openAfter = false;
        Run([&](vido::TServer* d) {
            c.edit(d);
            Press(d->BtnOk);
            openAfter = d->ModalResult() == 0 && d->isVisible();
            d->close();
        });
        EXPECT_TRUE(openAfter) << c.name;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Messages()[0].text, c.message) << c.name;
        EXPECT_EQ(server.File(), c.file) << c.name;
        EXPECT_EQ(server.Calls(), "") << c.name;
    }
}

TEST_F(ServerDialog, TheSystemVersionDecidesBetweenReloadAndRestart) {
    struct Case {
        const char* version;  // nullptr: no value at all
        bool reload;
    };
    for (const Case& c : std::vector<Case>{{nullptr, true},
                                           {"", true},
                                           {"5.1", true},
                                           {"5.0", true},
                                           {"6.1", false},
                                           {"10.0", true}}) {
        FakeServer fresh;
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(fresh.Path()));
        if (c.version) vido::REGWRITEENTRY(kVersionKey, "CurrentVersion", rt::Value(c.version));
        else vido::REGDELETEENTRY(kVersionKey, "CurrentVersion");
        boxes.Clear();
        const std::string name = c.version ? c.version : "(none)";
        // A newer system asks first at the login's icon; here the dialog is opened directly.
        vido::TServer d;
        d.Create();
        d.show();
        Press(d.BtnOk);
        EXPECT_EQ(d.ModalResult(), 1) << name;
        EXPECT_EQ(!fresh.Calls().empty(), c.reload) << name;
        if (c.reload) {
            EXPECT_TRUE(boxes.Messages().empty()) << name;
        } else {
            ASSERT_EQ(boxes.Messages().size(), 1u) << name;
            EXPECT_EQ(boxes.Messages()[0].text,
                      "Morate restartovati sistem, kako bi se primenile nove postavke.");
        }
    }
}

TEST_F(ServerDialog, AFolderWithShellCharactersIsOneArgument) {
    FakeServer odd("my srv;touch pwned");
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(odd.Path()));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(odd.Root()));
    vido::TServer d;
    d.Create();
    d.show();
    Press(d.BtnOk);
    QDir::setCurrent(cwd);
    EXPECT_EQ(d.ModalResult(), 1);
    EXPECT_EQ(odd.Calls(), "reload\n-D\n" + odd.Path() + "/Data\n-s\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(odd.Root() + "/pwned")));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(ServerDialog, AFailedReloadOrWriteIsReported) {
    FakeServer failing("srv", 1);
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(failing.Path()));
    vido::TServer d;
    d.Create();
    d.show();
    Press(d.BtnOk);
    EXPECT_EQ(d.ModalResult(), 1);  // the file is written; only the reload failed
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Server nije prihvatio nove postavke !");

    // A write that fails (a file-size limit stands in for a full disk, also for root).
    boxes.Clear();
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(server.Path()));
    vido::TServer w;
    w.Create();
    w.show();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    Press(w.BtnOk);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(w.ModalResult(), 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Neuspesan upis fajla pg_hba.conf !");
    EXPECT_EQ(server.File(), kFile);
    EXPECT_EQ(server.Calls(), "");
}

TEST_F(ServerDialog, WithoutTheRegistryValueTheUserPointsAtTheFolder) {
    vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(""));
    answer = server.Path() + "/OpenSSL License.txt";
    const int result = Run([](vido::TServer* d) {
        EXPECT_TRUE(d->ChkLok->isChecked());
        Press(d->BtnOk);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Server direktorijum");
    EXPECT_EQ(asked[0].defaultName, "OpenSSL License.txt");
    EXPECT_TRUE(asked[0].filters.empty());
    EXPECT_FALSE(asked[0].multiple);
    EXPECT_EQ(asked[0].mode, platform::FileDialogRequest::Mode::Open);
    EXPECT_NE(server.Calls(), "");

    // Cancelled: the message, and the dialog is never shown.
    answer.reset();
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
            EXPECT_TRUE(script.Shown()[0].text.contains("$SERVER$\\Data")) << c.version;
        }
    }
    EXPECT_EQ(server.File(), kFile);
}

// --- a real server -------------------------------------------------------------------------

std::string PgBin() {
    QDir base("/usr/lib/postgresql");
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? "" : base.filePath(versions.last() + "/bin").toStdString();
}

// Runs a server program as the cluster's owner (postgres when the test runs as root).
QStringList AsOwner(const std::string& program, const QStringList& args) {
    QStringList all;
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
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

int RunProgram(const QStringList& command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(120000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class RealServer : public ::testing::Test {
protected:
    void SetUp() override {
        bin = PgBin();
        if (bin.empty()) GTEST_SKIP() << "no PostgreSQL server programs";
        ASSERT_TRUE(registry.IsValid() && dir.isValid());
        path = dir.path().toStdString() + "/srv";
        QDir().mkpath(QString::fromStdString(path + "/bin"));
        QDir().mkpath(QString::fromStdString(path + "/sock"));
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup;
        for (const std::string& d : {dir.path().toStdString(), path})
            QFile::setPermissions(QString::fromStdString(d), open);
        if (geteuid() == 0) {
            ASSERT_EQ(RunProgram({"chown", "postgres:", QString::fromStdString(path + "/sock")}),
                      0);
            ASSERT_EQ(RunProgram({"install", "-d", "-o", "postgres", "-m", "700",
                                  QString::fromStdString(path + "/Data")}),
                      0);
        }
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
        started = true;
        std::string wrapper = "#!/bin/sh\nexec ";
        if (geteuid() == 0) wrapper += "runuser -u postgres -- ";
        MakeExecutable(QString::fromStdString(path + "/bin/pg_ctl"),
                       wrapper + bin + "/pg_ctl \"$@\"\n");
        auto admin = relata::TRelata::New();
        ASSERT_TRUE(admin->Connect("host=" + path + "/sock port=" + std::to_string(port) +
                                   " user=postgres dbname=postgres"))
            << admin->ErrorMessage();
        ASSERT_TRUE(admin->Exec("create role tester login password 'Tajna 1'"));
        admin->DisConnect();
        vido::REGWRITEENTRY(kServerKey, "Path", rt::Value(path));
    }
    void TearDown() override {
        if (started)
            RunProgram(AsOwner(bin + "/pg_ctl", {"-D", QString::fromStdString(path + "/Data"), "-m",
                                                 "immediate", "-w", "stop"}));
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }

    bool TcpLogin() const {
        auto c = relata::TRelata::New();
        const bool ok = c->Connect("host=127.0.0.1 port=" + std::to_string(port) +
                                   " user=tester password='Tajna 1' dbname=postgres "
                                   "connect_timeout=5");
        c->DisConnect();
        return ok;
    }
    // The server reads its files again shortly after the signal.
    bool TcpLoginBecomes(bool want) const {
        for (int i = 0; i < 100; ++i) {
            if (TcpLogin() == want) return true;
            QThread::msleep(100);
        }
        return false;
    }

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
};

TEST_F(RealServer, TheDialogOpensAndClosesTheServerToTcpClients) {
    // initdb's own file: the loopback row, its IPv6 and replication lines passed over or
    // falling to the same row.
    ASSERT_TRUE(TcpLoginBecomes(true));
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
    EXPECT_TRUE(TcpLoginBecomes(false))
        << vido::FILELOAD(path + "/Data/pg_hba.conf") << vido::FILELOAD(path + "/Data/log");
    Apply([](vido::TServer& d) {
        if (!d.ChkLok->isChecked()) QTest::mouseClick(d.ChkLok, Qt::LeftButton, {}, {4, 8});
        for (auto* e : {d.EdtLokA, d.EdtLokB, d.EdtLokC, d.EdtLokD}) e->selectAll();
        QTest::keyClicks(d.EdtLokA, "127");
        QTest::keyClicks(d.EdtLokB, "0");
        QTest::keyClicks(d.EdtLokC, "0");
        QTest::keyClicks(d.EdtLokD, "1");
    });
    EXPECT_TRUE(TcpLoginBecomes(true));
    for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.title << ": " << m.text;
    EXPECT_NE(
        vido::FILELOAD(path + "/Data/pg_hba.conf")
            .find("# IPv4 local connections:\r\nhost    all    all    127.0.0.1/32    md5\r\n"),
        std::string::npos);
}

}  // namespace
