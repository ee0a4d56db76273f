// Every serial family's sale line whose reply is lost, or comes only after the driver stopped
// waiting for it, while the device answers every reply field its text leaves unused with
// noise: the sale ends stored once with the device's journal line for line, or open on
// screen. And a framed-protocol device (the DP 25 among them) that falls silent at line 2
// frees the window after one exchange limit and one short state query, showing nothing more
// on the customer display. What each cell came to is written under the build folder.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/buildfolder.h"
#include "tests/support/fakeclock.h"
#include "tests/support/fieldnoise.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/fiscal/framed/tfpgaleb.h"

namespace {

using namespace fm;

// The serial classes, one per family and model the rigs know.
const std::vector<std::string> kSerial = {"TGpGaleb", "TGpGaleb350",   "TFp600",   "TFpDp25",
                                          "TFpHcp",   "TFpHcpSecunda", "TFpPosNet"};

// Sales run with a lost line reply: each draws other noise for the unused fields.
constexpr int kLostRuns = 3;

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class ReplyLog : public testing::Environment {
public:
    void TearDown() override {
        std::string md =
            "# Lost and late replies (VIDO_SIM_SEED=" + std::to_string(vt::FieldNoiseSeed()) +
            ")\n\n| driver | cell | outcome | message |\n|---|---|---|---|\n";
        for (const std::string& row : Log()) md += row + "\n";
        const QString folder = vt::BuildDir() + "/artefacts";
        QDir().mkpath(folder);
        QFile file(folder + "/fault_matrix_replies.md");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(md.c_str());
        std::printf("\n%s\n", md.c_str());
    }
};

testing::Environment* const kReplyLog = testing::AddGlobalTestEnvironment(new ReplyLog);

std::string Flat(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '|') c = ' ';
    return s;
}

class LostReplies : public FaultMatrix {
protected:
    void Cell(const std::string& cls, MatrixFault fault, const std::string& name, int n) {
        SCOPED_TRACE(cls + ", " + name);
        const Outcome o = RunCell({cls, fault, "", ""}, n);
        Log().push_back("| " + cls + " | " + name + " | " + o.outcome + " | " + Flat(o.message) +
                        " |");
    }
};

// (d) line 2 carried out, its reply lost; (e) line 2's reply after the driver's wait.
TEST_P(LostReplies, EachEndsStoredOnceLineForLine) {
    const std::string cls = GetParam();
    rig = vt::Rigs().at(cls)();
    ASSERT_TRUE(rig->Start()) << "the simulator of " << cls << " did not start";
    rig->Settings();
    int n = 80;
    for (int run = 1; run <= kLostRuns; ++run)
        Cell(cls, MatrixFault::DropMidReceipt, "line reply lost, noise " + std::to_string(run),
             ++n);
    Cell(cls, MatrixFault::LateReply, "line reply late", ++n);
}

INSTANTIATE_TEST_SUITE_P(Serial, LostReplies, testing::ValuesIn(kSerial), ClassOf);

// The driver as the window holds it, counting what the window asks of it once the receipt
// has stopped.
class Counted : public Watched {
public:
    Counted(std::unique_ptr<vido::TFpDriver> inner, std::vector<std::string>* stops)
        : Watched(std::move(inner), [stops](const rt::Value& returned) {
              if (!vido::Completed(returned)) stops->push_back(vido::FpStoppedText(returned));
          }) {}
    rt::Value Racun(QWidget* owner, const std::string& dokId, vido::TType& pay) override {
        rt::Value returned = Watched::Racun(owner, dokId, pay);
        stopped = true;
        return returned;
    }
    bool Poruka(const std::string& l1 = "", const std::string& l2 = "") override {
        if (stopped) ++displays;
        return Watched::Poruka(l1, l2);
    }
    vido::FpLastReceipt LastReceipt(long long mark, rt::Money amount) override {
        if (stopped) ++stateQueries;
        return Watched::LastReceipt(mark, amount);
    }
    bool stopped = false;
    int displays = 0;
    int stateQueries = 0;
};

class SilentDevice : public FaultMatrix {};

TEST_P(SilentDevice, FromLine2FreesTheWindowAfterOneLimitAndAShortStateQuery) {
    const std::string cls = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRig(cls));
    std::unique_ptr<vido::TFpDriver> inner = rig->NewDriver();
    // The device's whole reply limit, on a clock run 25 times as fast.
    auto* framed = dynamic_cast<vido::TFpGaleb*>(inner.get());
    ASSERT_TRUE(framed);
    framed->SetReplyTime(vido::TFpGaleb::kReplyTime);
    auto counted = std::make_unique<Counted>(std::move(inner), &stops);
    Counted* fp = counted.get();
    driver = std::move(counted);
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 95);
    Mark();
    // The device hears line 1, then nothing from line 2 on.
    ASSERT_TRUE(rig->Arm(MatrixFault::CrashMidReceipt));
    boxes.Clear();
    long long waited = 0;
    {
        vt::FakeClock clock(25);
        const long long start = clock.NowMs();
        End(w);
        waited = clock.NowMs() - start;
    }
    rig->Disarm();
    EXPECT_EQ(w.DokId, dokId) << "the sale stays on screen";
    // No payment went: the receipt was not finished.
    EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    EXPECT_EQ(fp->stateQueries, 0) << "the driver's own state query was the last exchange";
    EXPECT_EQ(fp->displays, 0) << "no customer display in a closing the device left";
    EXPECT_EQ(Closed(), 0u);
    // From the device's own line: after line 2, sent into the silence, exactly one state
    // query (76) went out and no display text or other command.
    const std::vector<std::string> heard = rig->Heard();
    std::vector<int> after;
    int lines = 0;
    for (const std::string& frame : heard) {
        const int command = static_cast<unsigned char>(frame.at(3));
        if (command == 52 && ++lines >= 2) after.clear();
        else if (lines >= 2) after.push_back(command);
    }
    EXPECT_EQ(lines, 2) << "line 2 sent once, line 3 never";
    EXPECT_EQ(after, std::vector<int>{76}) << "after the timeout: one state query, nothing shown";
    // Line 2's whole limit (100 s), then a state query of seconds: not a second limit.
    const long long limit = vido::TFpGaleb::kReplyTime * 10;
    EXPECT_GE(waited, limit);
    EXPECT_LT(waited, limit + limit / 2) << "the state query waited a whole limit again";
    Log().push_back("| " + cls + " | silent from line 2 | window free after " +
                    std::to_string(waited / 1000) + " s on the device's clock (limit " +
                    std::to_string(limit / 1000) + " s) | " +
                    Flat(stops.empty() ? "" : stops.front()) + " |");

    // The device answers again: the next closing settles the receipt it holds and stores
    // the sale once, line for line.
    fp->stopped = false;
    framed->SetReplyTime(50);
    End(w);
    EXPECT_NE(w.DokId, dokId);
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                   dokId + "'"),
              (std::vector<std::vector<std::string>>{{"193.50", "true"}}));
    EXPECT_EQ(Closed(), 1u);
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FramedLine, SilentDevice, testing::ValuesIn(FramedLine()), ClassOf);

}  // namespace
