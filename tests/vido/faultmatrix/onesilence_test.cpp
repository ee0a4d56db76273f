// A device that falls silent in a closing costs one exchange limit and one short state query,
// and the cashier reads one box, no question, with true words: silent before any payment
// went, the receipt cannot have been finished; silent after it, it may have been. The device
// back, End stores the sale once, line for line and payment for payment with its journal.
// And a card part the framed line's device refuses is finished in cash: the cashier is told
// so, and the sale is stored with the payment the device took. What each silence cost is
// written under the build folder.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/buildfolder.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/fiscal/typedpayment.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/fiscal/posnet/tfpposnet.h"

namespace {

using namespace fm;

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class SilenceLog : public testing::Environment {
public:
    void TearDown() override {
        if (Log().empty()) return;
        std::string md =
            "# One silence, one limit\n\n| driver | silent | waited | limit | box |\n"
            "|---|---|---|---|---|\n";
        for (const std::string& row : Log()) md += row + "\n";
        const QString folder = vt::BuildDir() + "/artefacts";
        QDir().mkpath(folder);
        QFile file(folder + "/fault_matrix_silence.md");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(md.c_str());
        std::printf("\n%s\n", md.c_str());
    }
};

testing::Environment* const kSilenceLog = testing::AddGlobalTestEnvironment(new SilenceLog);

std::string Flat(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '|') c = ' ';
    return s;
}

// How many of its own milliseconds a driver's clock counts for one real millisecond: the
// PosNet rig runs its driver's clock twenty times as fast.
long long ClockFactor(const std::string& cls) { return cls == "TFpPosNet" ? 20 : 1; }

// One exchange limit and the short state query after it, on the rig's settings, in the
// driver's milliseconds: what a silence may cost at most.
long long OneSilenceMs(const std::string& cls, bool paid) {
    if (cls == "TFpPosNet")
        return 30'000 + static_cast<long long>(vido::TFpPosNet::kSettleWait * 1000);
    // The rig's XML service waits 500 ms for any reply, the receipt's and the payment's
    // documents and the state query within it.
    const long long document = paid ? vido::hcpbest::PaymentWait() : vido::hcpbest::ReceiptWait(3);
    return document + vido::hcpbest::SettleWait();
}

// The driver as the window holds it, timing its receipt on its own clock.
class Timed : public Watched {
public:
    Timed(std::unique_ptr<vido::TFpDriver> inner, std::function<void(const rt::Value&)> seen,
          long long factor)
        : Watched(std::move(inner), std::move(seen)), factor_(factor) {}
    rt::Value Racun(QWidget* owner, const std::string& dokId, vido::TType& pay) override {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        rt::Value returned = Watched::Racun(owner, dokId, pay);
        waitedMs = factor_ * duration_cast<milliseconds>(steady_clock::now() - start).count();
        return returned;
    }
    long long waitedMs = 0;

private:
    long long factor_;
};

class OneSilence : public RiggedMatrix {
protected:
    // Sale n on a driver timed on its own clock; the sale's number.
    std::string TimedSale(int n) {
        auto timed = std::make_unique<Timed>(
            rig->NewDriver(),
            [this](const rt::Value& returned) {
                if (!vido::Completed(returned)) stops.push_back(vido::FpStoppedText(returned));
            },
            ClockFactor(GetParam()));
        fp = timed.get();
        driver = std::move(timed);
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        RingUp(w, n);
        Mark();
        stops.clear();
        unexpected.clear();
        return w.DokId;
    }
    // End while the device is silent: every dialog the closing brought up, answered as the
    // cashier would (the payment dialog among them).
    std::vector<vt::ShownDialog> EndSilent() {
        boxes.Clear();
        vt::ModalScript script;
        for (int i = 0; i < 6; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
        window->Racun("G");
        return script.Shown();
    }
    // The device back: End again stores the sale once, as the device's journal has it.
    void BackAndStored(const std::string& dokId) {
        rig->Disarm();
        for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
        EXPECT_NE(window->DokId, dokId) << "stored once the device answers";
        EXPECT_EQ(Closed(), 1u);
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        JournalAgrees(dokId);
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }
    void Check(const char* name, bool paid, const std::vector<vt::ShownDialog>& shown) {
        const std::string cls = GetParam();
        const char* told = paid ? vido::fpstop::kNoAnswer : vido::fpstop::kNoAnswerUnpaid;
        ASSERT_EQ(shown.size(), 1u) << "the payment dialog only: no question on the way";
        std::vector<std::string> texts;
        for (const auto& m : boxes.Messages()) texts.push_back(m.text);
        EXPECT_EQ(texts, std::vector<std::string>{told}) << "one box, and its words";
        EXPECT_EQ(stops, std::vector<std::string>{told});
        const long long limit = OneSilenceMs(cls, paid);
        EXPECT_LT(fp->waitedMs, 2 * limit) << "more than one limit and a short query";
        Log().push_back("| " + cls + " | " + name + " | " + std::to_string(fp->waitedMs) +
                        " ms | " + std::to_string(limit) + " ms | " + Flat(told) + " |");
    }

    Timed* fp = nullptr;
};

TEST_P(OneSilence, FromTheReceiptOnOneLimitAndTheReceiptWasNotFinished) {
    const std::string dokId = TimedSale(41);
    ASSERT_TRUE(rig->SilentFromReceipt());
    const std::vector<vt::ShownDialog> shown = EndSilent();
    ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
    Check("from the receipt", false, shown);
    EXPECT_EQ(Closed(), 0u);
    BackAndStored(dokId);
}

TEST_P(OneSilence, AfterThePaymentOneLimitAndTheReceiptMayBeFinished) {
    const std::string dokId = TimedSale(42);
    ASSERT_TRUE(rig->SilentAfterFirstPayment());
    untold = true;  // silent from the payment on, the device cannot tell this closing
    const std::vector<vt::ShownDialog> shown = EndSilent();
    untold = false;
    ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
    Check("after the payment", true, shown);
    BackAndStored(dokId);
}

INSTANTIATE_TEST_SUITE_P(Silent, OneSilence, testing::Values("TFpPosNet", "TFpHcpBest"), ClassOf);

// Silent at a sale line, before any payment went: the box says the receipt was not finished,
// on every class that sends its lines one by one over a serial line.
class SilentAtALine : public RiggedMatrix {};

TEST_P(SilentAtALine, SaysTheReceiptWasNotFinished) {
    const std::string dokId = OpenSale(43);
    ASSERT_TRUE(rig->SilentFromReceipt());
    boxes.Clear();
    End(*window);
    ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
    std::vector<std::string> texts;
    for (const auto& m : boxes.Messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    rig->Disarm();
    for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
    EXPECT_NE(window->DokId, dokId);
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Serial, SilentAtALine,
                         testing::Values("TFpPosNet", "TFpDp25", "TFpGaleb", "TGpGaleb"), ClassOf);

// Cash 100.00 and card 93.50, the card refused by the device: the receipt is finished in
// cash, the cashier is told which part and how much the buyer pays in cash, and the sale is
// stored with the payment the device took.
class RefusedCard : public RiggedMatrix {};

TEST_P(RefusedCard, IsFinishedInCashAndTheCashierIsToldSo) {
    const std::string dokId = OpenSale(44);
    ASSERT_TRUE(rig->RefuseCard());
    boxes.Clear();
    {
        vt::ModalScript script;
        vt::PayTyped(script,
                     {{&vido::TNaplata::EdtGot, "100"}, {&vido::TNaplata::EdtKre, "93.50"}});
        for (int i = 0; i < 6; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
        window->Racun("G");
    }
    rig->Disarm();
    EXPECT_NE(window->DokId, dokId) << "the receipt is finished";
    const std::string told = vido::FpPaidInCashText(
        {{vido::FpPaidPart::Card, rt::Money::FromPara(9350)}}, rt::Money::FromPara(19350));
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text, told);
    EXPECT_EQ(Closed(), 1u);
    JournalAgrees(dokId);
    EXPECT_EQ(StoredPayments(dokId), std::vector<std::string>{"193.50|0.00|0.00|0.00"})
        << "the card the device refused is not stored";
    EXPECT_EQ(Rows("select pl_got::text, pl_kre::text from " + Year() + ".vido_dok where dokid='" +
                   dokId + "'"),
              (std::vector<std::vector<std::string>>{{"193.50", "0.00"}}));
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FramedLine, RefusedCard, testing::ValuesIn(FramedLine()), ClassOf);

}  // namespace
