// The default error handler: an exception out of a widget's key handler, driven by a real
// key event, is shown in the "Greska" box and logged with its place and a backtrace; a
// fatal signal is logged and still ends the process by that signal.
#include "platform/error/errorhandler.h"

#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <stdexcept>

#include "tests/support/modalscript.h"

namespace {

// A thrown type not derived from std::exception; the handler must still name it by its type.
struct Planted {
    int code = 7;
};

class FaultyScreen : public QWidget {
public:
    std::function<void()> fault;

protected:
    // Every key press runs fault, so keyClick raises the exception inside Qt's event delivery.
    void keyPressEvent(QKeyEvent*) override { fault(); }
};

// A missing log reads as empty, so the checks below fail instead of crashing.
std::string ReadAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Each log entry carries one "----" line; searching from at + 1 counts each occurrence once.
int Entries(const std::string& log) {
    int n = 0;
    for (std::size_t at = log.find("----\n"); at != std::string::npos;
         at = log.find("----\n", at + 1))
        ++n;
    return n;
}

class ErrorHandler : public ::testing::Test {
protected:
    // argc and argv are static so they outlive the application object that receives them, which is
    // created once for the whole suite.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_errorhandler";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt must not be torn down after the statics it relies on.
        static platform::Application* app = new platform::Application(argc, argv);
        (void)app;
    }
    void SetUp() override {
        log = dir.filePath("error.log");
        // A fresh log in a temporary directory for each test; the callback gives the user name
        // that the entry must contain.
        platform::InstallErrorHandler(log.toStdString(), [] { return std::string("KASIR"); });
        // The error end only counts here, so the process survives each fault; TearDown clears it
        // for the tests that follow.
        platform::SetErrorEnd([this] { ++ended; });
    }
    void TearDown() override { platform::SetErrorEnd({}); }

    QTemporaryDir dir;
    QString log;
    int ended = 0;
};

TEST_F(ErrorHandler, AFaultInAHandlerIsShownLoggedAndEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::string error;
    } cases[] = {
        {"std", [] { throw std::runtime_error("planirana greska"); },
         "std::runtime_error: planirana greska"},
        {"other", [] { throw Planted{}; }, "(anonymous namespace)::Planted"},
    };
    int entries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ended = 0;
        FaultyScreen screen;
        screen.setObjectName("prodaja");
        screen.fault = c.fault;
        screen.show();
        vt::ModalScript script;
        // Answers the error box ahead of time and records what it showed.
        script.Press("OK");
        QTest::keyClick(&screen, Qt::Key_A);
        EXPECT_EQ(ended, 1);
        ASSERT_EQ(script.Shown().size(), 1u);
        const vt::ShownDialog& box = script.Shown()[0];
        EXPECT_EQ(box.title, "Greska");
        EXPECT_TRUE(box.text.contains(QString::fromStdString(c.error))) << box.text.toStdString();
        // Event 6 is QEvent::KeyPress, the event that was being delivered when the exception left
        // the handler.
        EXPECT_TRUE(box.text.contains("FaultyScreen \"prodaja\", dogadjaj 6"))
            << box.text.toStdString();

        const std::string text = ReadAll(log);
        ++entries;
        // The log accumulates across cases: after the second fault it must hold two entries.
        EXPECT_EQ(Entries(text), entries) << "appended, not replaced";
        // Only the newest entry, from its separator on, is searched.
        const std::string entry = text.substr(text.rfind("----"));
        for (const std::string& part :
             {"\nGreska: " + c.error + "\n",
              std::string("::FaultyScreen \"prodaja\", dogadjaj 6\n"),
              std::string("KASIR\nGreska: "), std::string("\nBacktrace:\n")})
            EXPECT_NE(entry.find(part), std::string::npos) << part << "\n" << entry;
        // More than seven lines in the entry stands in for a backtrace of several frames.
        EXPECT_GT(std::count(entry.begin(), entry.end(), '\n'), 7) << "a backtrace of frames";
        // Only the day is compared, so a change of minute during the run does not matter.
        const std::string stamp = QDateTime::currentDateTime().toString("dd.MM.yyyy").toStdString();
        EXPECT_NE(entry.find("Vreme: " + stamp), std::string::npos) << entry;
    }
}

TEST_F(ErrorHandler, AFatalSignalIsLoggedAndStillEndsTheProcess) {
    for (int sig : {SIGSEGV, SIGFPE}) {
        SCOPED_TRACE(sig);
        // Removed first, so the entry read later comes from this signal alone.
        QFile::remove(log);
        // The signal must end a separate process, so the child installs the handler and raises it;
        // _exit(0) runs only if the handler lets the process continue.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::InstallErrorHandler(log.toStdString());
            std::raise(sig);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The handler must re-raise the same signal, not exit normally.
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string entry = ReadAll(log);
        EXPECT_NE(entry.find("\nGreska: signal " + std::to_string(sig) + " (SIG"),
                  std::string::npos)
            << entry;
        // A signal entry stamps its time in UTC and still writes a user line, though no user
        // callback was installed.
        EXPECT_NE(entry.find(" UTC\nKorisnik: "), std::string::npos) << entry;
        EXPECT_NE(entry.find("Backtrace:\n"), std::string::npos);
        // The backtrace must resolve frames to the program's own binary name.
        EXPECT_NE(entry.find("test_errorhandler"), std::string::npos) << "frames of the program";
    }
}

}  // namespace
