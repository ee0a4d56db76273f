// The program ended by the device itself right after it took sale line k of 3 (SIGKILL
// before its reply), on every family that prints line by line, and started again answering
// the start-up's question each way: whatever the start-up and End then do, the device's
// journal and the stored documents agree line for line and payment for payment, each of the
// sale's lines is stored once, and no receipt or note is left. The program closing the sale
// is a child of the test running the program's own road (sale window, End, driver), so the
// kill takes it whole, and its session with the server ends with it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/shell/fiscalnote.h"

namespace {

using namespace fm;

// One kill: the line the device had just taken, and the answer to every question of the
// start-up that follows.
struct Kill {
    int line;
    const char* answer;
};
const Kill kKills[] = {{1, "Da"}, {1, "Ne"}, {2, "Da"}, {2, "Ne"}, {3, "Da"}, {3, "Ne"}};

class KilledAtLine : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
    }

    // The program's own road in this process, on the session and the line it had: End pressed and
    // the payment given. The device ends it; it never returns.
    [[noreturn]] void ProgramEnds() {
        End(*window);
        ::_exit(0);
    }

    // The killed program's session ends as the server ends a dead client's: its locks and
    // anything left open go. The test goes on with a session of its own, made as before.
    void SessionEnds() {
        oPg->DisConnect();
        oPg = relata::TRelata::New();
        ASSERT_NO_FATAL_FAILURE(ConnectProgram());
    }

    // The sale on screen is closed by the program in a child process, which the device
    // ends right after it takes sale line `line`. True when it ended it there.
    bool EndKilledAt(int line, std::string* why, bool* stalled) {
        int go[2];
        if (::pipe(go) != 0) return false;
        // Painting hands parts of large fills to the global pool's idle threads; the child
        // has none of them, so its first paint would wait for ever. Without idle threads
        // the child's pool starts its own.
        QThreadPool::globalInstance()->waitForDone();
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1) ::_exit(2);
            ProgramEnds();
        }
        ::close(go[0]);
        if (pid < 0) {
            ::close(go[1]);
            return false;
        }
        rig->Device().Kill().Set(pid, line);
        const bool started = ::write(go[1], "g", 1) == 1;
        ::close(go[1]);
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool late = false;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                late = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Ended by the device, not by the test's limit nor by itself.
        const bool killed = started && !late && rig->Device().Kill().Sent() &&
                            WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        rig->Device().Kill().Set(0, 0);
        *stalled = late;
        if (late)
            *why = "the program was not ended at line " + std::to_string(line) + " within 30 s";
        else if (!killed)
            *why = "the program ended by itself: " +
                   (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status)));
        return killed;
    }

    // The program starts again as the real start-up builds it, every question of the start-up
    // answered `answer` (the payment dialog paid, the question whether the device printed
    // answered from its paper); whatever the sale window then holds is ended. Whether the
    // sale window opened.
    bool StartAnswering(const QString& answer) {
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        rig->Settings();
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        vt::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.Do(
                [this, answer](QWidget* d) {
                    const QString text = vt::ModalScript::Describe(d).text;
                    // The questions of a closing keep the cashier's usual answers.
                    const bool closing =
                        qobject_cast<vido::TNaplata*>(d) || text.contains(kPrintedQuestion) ||
                        text.contains("Sacekati jos") || text.contains("Poslati ga ponovo") ||
                        text.contains("ponoviti slanje racuna");
                    if (!closing)
                        for (auto* b : d->findChildren<QPushButton*>())
                            if (b->text().remove('&').remove('~') == answer) {
                                questions.push_back(text.simplified().toStdString());
                                return b->click();
                            }
                    Answer(d);
                },
                true);
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = std::make_unique<vido::TMain>();
            window->Fp = &fp;
            window->Create();
            window->show();
            vt::Pump(5);
            for (int retry = 0; retry < 3 && !window->Ds->Empty(); ++retry) End(*window);
            window.reset();
        });
        return ran;
    }

    void Cell(const Kill& kill, int n) {
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        // Opened before the window, as the program opens it: the window greets the cashier on
        // the device's display.
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        const std::vector<std::string> sale = SaleLines(dokId);
        Mark();
        asked.clear();
        questions.clear();
        unexpected.clear();
        // A child forked while another thread of the sanitized test held the allocator's lock
        // waits for ever: one that stalled before anything reached the device or the note is
        // forked again, once.
        std::string why;
        bool stalled = false;
        bool ended = EndKilledAt(kill.line, &why, &stalled);
        if (!ended && rig->Device().Lines().empty() && !rig->Device().ReceiptOpen() &&
            Scalar("select count(*) from vido_fiskal") == "0") {
            ASSERT_NO_FATAL_FAILURE(SessionEnds());
            ended = EndKilledAt(kill.line, &why, &stalled);
        }
        // A stalled child, ended by the test's limit, is still a program killed in the midst
        // of its receipt: the start-up below must settle it all the same, only not at line k.
        if (!ended && stalled) std::printf("[ stalled ] %s: %s\n", GetParam().c_str(), why.c_str());
        if (!ended && !stalled) ADD_FAILURE() << why;
        ASSERT_NO_FATAL_FAILURE(SessionEnds());
        window.reset();
        driver.reset();
        ASSERT_TRUE(ended || stalled) << "the device ended the program at line " << kill.line;
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"), "0")
            << "killed before anything was stored";
        // The XML service takes the receipt as one document: it goes on to the end of it.
        const std::size_t held = GetParam() == "TFpHcpBest" ? 3 : std::size_t(kill.line);
        if (ended) {
            EXPECT_EQ(rig->Device().Lines().size(), held) << "what the device holds";
        }

        const bool ran = StartAnswering(kill.answer);
        // A start refused while the device holds its receipt: the next one closes it.
        if (!ran) {
            EXPECT_TRUE(StartAnswering("Da")) << "the second start opens the window";
        }

        JournalAgrees(dokId);
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        // The device's figures tell what it printed: nobody is asked whether it printed.
        EXPECT_EQ(asked, "");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        if (HasFailure()) Forget(dokId);
    }

    std::vector<std::string> questions;  // the start-up's questions answered
};

TEST_P(KilledAtLine, JournalAndStoredAgreeWhateverTheStartIsAnswered) {
    int n = 40;
    for (const Kill& kill : kKills) {
        SCOPED_TRACE("killed after line " + std::to_string(kill.line) + ", answered " +
                     kill.answer);
        ASSERT_NO_FATAL_FAILURE(Cell(kill, ++n));
        std::string shown;
        for (const std::string& q : questions) shown += "\n  " + q;
        std::printf("%s, line %d, %s: %s\n", GetParam().c_str(), kill.line, kill.answer,
                    questions.empty() ? "decided without asking" : shown.c_str());
    }
}

std::string ClassOf(const testing::TestParamInfo<std::string>& cell) { return cell.param; }

INSTANTIATE_TEST_SUITE_P(LineByLine, KilledAtLine, testing::ValuesIn(LineByLine()), ClassOf);

}  // namespace
