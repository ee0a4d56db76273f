// Whole sales on the real sale window over the simulated service where the service forgets
// its receipt, leaves a document unanswered, holds a reply while the program stops, or keeps a
// receipt open after a refused payment: nothing is stored as fiscalised that was not printed,
// nothing prints twice, and what is stored is the service's receipt line for line. The
// service tells only whether it holds a receipt open: where it no longer holds the sale's, the
// cashier answers from the paper.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vido/fiscal/hcpbest/hcpbest_start_fixture.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/sale/ackedlines.h"
#include "vido/sale/printedchoice.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/fiscalnote.h"

namespace {

using Lines = std::vector<std::string>;
using vt::HcpBestStart;

bool Told(const vt::MessageRecorder& boxes, const std::string& text) {
    // A receipt settled as not finished says after the stop what its paper is.
    const std::string paper = text + "\r\n" + vido::kPaperNotReceipt;
    for (const auto& m : boxes.Messages())
        if (m.text == text || m.text == paper) return true;
    return false;
}

class HcpBestNote : public HcpBestStart {
protected:
    void SetUp() override {
        HcpBestStart::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sim.SetClock("2026-03-14 12:00:07");
        Exec(
            "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena) values "
            "('000008','000779','HLEB','KOM',1,50);");
        cash = "400";
    }
    // A new start whose sale window ends the sale on it with End, paid in cash.
    void EndAfterStart(vt::ModalScript& script) {
        PayCash(script, cash);
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            OnSaleWindow([&](vido::TMain* w) {
                onScreen = w->DokId;
                w->Racun("G");
                w->close();
            });
            vido::KASADISP(driver);
        });
    }
    std::string onScreen;
};

// The service forgets its open receipt after taking the receipt document: before the state
// query (which then says no receipt started) or under the payment (answered "38", no receipt
// started). The service cannot tell a receipt it dropped from one paid on the device's keys:
// the closing stores nothing and tells the cashier, its note stays, and the next start asks
// the cashier, who reads no receipt on the paper; End then prints the sale once.
TEST_F(HcpBestNote, AForgottenReceiptIsNotStoredAsFiscalised) {
    struct Case {
        const char* name;
        const char* forgetAfter;
        Lines sent;
    };
    const Case cases[] = {
        // Each then asked whether it printed: no receipt open, no payment taken.
        {"before the state query",
         "RACUN",
         {"STANJE_KASE", "STANJE_RACUNA", "N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA",
          "STANJE_RACUNA"}},
        {"under the payment",
         "STANJE_RACUNA",
         {"STANJE_KASE", "STANJE_RACUNA", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY",
          "STANJE_RACUNA"}},
    };
    std::size_t seen = 0;
    int closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::HcpBestFaults forget;
        forget.forgetAfter = c.forgetAfter;
        vt::ModalScript script;
        const std::string dokId = Sell(script, [&] { sim.SetFaults(forget); });
        sim.SetFaults({});
        const auto kinds = sim.Commands();
        EXPECT_EQ(Lines(kinds.begin() + long(seen), kinds.end()), c.sent);
        EXPECT_TRUE(stayed) << "the sale stays on screen";
        EXPECT_EQ(Stored(dokId), "0 -");
        EXPECT_EQ(Closed(), closed) << "nothing printed";
        EXPECT_EQ(script.Unanswered(), 0) << "nobody is asked in the closing";
        EXPECT_TRUE(Told(boxes, vido::fpstop::kNotOpened)) << boxes.Take();
        EXPECT_TRUE(Noted(dokId)) << "the service cannot tell: nothing decided";
        boxes.Take();
        // The next start asks; the paper shows no receipt. The sale is ended then: printed
        // once, stored as printed.
        vt::ModalScript again;
        again.Press("Nista");
        EndAfterStart(again);
        seen = sim.Commands().size();
        ASSERT_FALSE(again.Shown().empty());
        EXPECT_TRUE(again.Shown().front().text.contains(vido::kPrintedQuestion))
            << again.Shown().front().text.toStdString();
        EXPECT_EQ(onScreen, dokId);
        EXPECT_EQ(Stored(dokId), "1 120.00");
        EXPECT_EQ(Closed(), ++closed);
        EXPECT_EQ(PrintedLines(), StoredLines());
        EXPECT_EQ(again.Unanswered(), 0);
        EXPECT_FALSE(Noted(dokId));
        boxes.Take();
    }
}

// The receipt document goes and is never answered, and the state query after it is silent
// too. No payment went: the cashier is told so and asked nothing, and nothing is stored. Once
// the service answers again it holds no receipt, which it cannot tell from one paid on the
// device's keys: the next start asks the cashier, who reads no receipt on the paper, and End
// prints the sale once.
TEST_F(HcpBestNote, AnUnansweredDocumentIsSettledByThePaper) {
    vt::HcpBestFaults silent;
    silent.silentFrom = "RACUN";
    vt::ModalScript script;
    const std::string dokId = Sell(script, [&] { sim.SetFaults(silent); });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Told(boxes, vido::fpstop::kNoAnswerUnpaid)) << boxes.Take();
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(Stored(dokId), "0 -");
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(vido::NotedSent(dokId).size(), 1u) << "the document was noted before it went";
    boxes.Take();

    sim.SetFaults({});
    vt::ModalScript again;
    again.Press("Nista");
    EndAfterStart(again);
    EXPECT_EQ(onScreen, dokId);
    ASSERT_FALSE(again.Shown().empty());
    EXPECT_TRUE(again.Shown().front().text.contains(vido::kPrintedQuestion))
        << again.Shown().front().text.toStdString();
    EXPECT_EQ(again.Unanswered(), 0);
    EXPECT_EQ(Stored(dokId), "1 120.00");
    EXPECT_EQ(Closed(), 1) << "printed once";
    EXPECT_EQ(PrintedLines(), StoredLines());
    EXPECT_FALSE(Noted(dokId));
}

// The program stops while the service holds the receipt document's reply; it took the
// document and holds the receipt open. The restart takes that receipt on from the note and
// pays it: the document is not sent again, whether the service would add its lines to the
// open receipt or refuse it.
TEST_F(HcpBestNote, AfterAHeldReplyTheServiceStateDecides) {
    struct Case {
        const char* name;
        bool appends;
    };
    const Case cases[] = {{"a service that adds a second document", true},
                          {"a service that refuses it", false}};
    int closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::HcpBestFaults held;
        held.holdReplyOf = "RACUN";
        held.addToOpenReceipt = c.appends;
        vt::ModalScript script;
        const std::string dokId = Sell(script, [&] { sim.SetFaults(held); }, {}, {"123", "124"});
        EXPECT_EQ(sim.Held(), closed + 1);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(sim.Device().ReceiptOpen());
        EXPECT_EQ(vido::NotedSent(dokId).size(), 2u) << "the document was noted before it went";
        EXPECT_TRUE(vido::NotedAcked(dokId).empty()) << "its reply never came";
        boxes.Take();

        vt::HcpBestFaults after;
        after.addToOpenReceipt = c.appends;
        sim.SetFaults(after);
        const auto before = sim.Commands().size();
        vt::ModalScript again;
        EndAfterStart(again);
        const auto kinds = sim.Commands();
        const Lines restart(kinds.begin() + long(before), kinds.end());
        EXPECT_EQ(std::count(restart.begin(), restart.end(), "RACUN"), 0) << "not sent again";
        EXPECT_EQ(std::count(restart.begin(), restart.end(), "PAY"), 1);
        EXPECT_EQ(onScreen, dokId);
        EXPECT_EQ(again.Unanswered(), 0) << "the start asks nothing: the receipt is the sale's";
        EXPECT_EQ(Closed(), ++closed) << "printed once";
        EXPECT_EQ(Stored(dokId), "1 219.90");
        EXPECT_EQ(PrintedLines(), StoredLines()) << "no line twice";
        EXPECT_FALSE(Noted(dokId));
        EXPECT_FALSE(sim.Device().ReceiptOpen());
        boxes.Take();
    }
}

// The payment is refused and the service holds the receipt open with three lines. Its third
// line cannot be deleted; a fourth of another article added, End does not pay a receipt
// that lacks it; deleted again, End pays the service's receipt, stored line for line.
TEST_F(HcpBestNote, ALineOnTheServiceReceiptStaysAndTheStoredSaleIsItsReceipt) {
    vt::HcpBestFaults refused;
    refused.failCommand = "PAY";
    refused.failNumber = "39";
    refused.failTimes = 1;
    vt::ModalScript script;
    std::string dokId;
    bool lineKept = false, fourthRefused = false;
    for (int end = 0; end < 3; ++end) PayCash(script, cash);
    auto press = [](vido::TMain* w, int key) {
        w->brw->setFocus();
        QTest::keyClick(w->brw, Qt::Key(key));
        vt::Pump(2);
    };
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        OnSaleWindow([&](vido::TMain* w) {
            sim.SetFaults(refused);
            for (const char* code : {"123", "124", "777"}) Type(w, code);
            dokId = w->DokId;
            w->Racun("G");
            ASSERT_EQ(w->DokId, dokId);
            ASSERT_TRUE(sim.Device().ReceiptOpen());
            boxes.Take();
            // The third line is on the service's receipt.
            for (int i = 0; i < 5; ++i) press(w, Qt::Key_Down);
            press(w, Qt::Key_Delete);
            lineKept = Told(boxes, vido::kLineOnReceipt) &&
                       Scalar("select count(*) from posl" + year + ".vido_stav where dokid='" +
                              dokId + "'") == "3";
            boxes.Take();
            // Another article of the same amount: the service's receipt does not hold it.
            Type(w, "779");
            w->Racun("G");
            fourthRefused = w->DokId == dokId && sim.Device().ReceiptOpen();
            boxes.Take();
            for (int i = 0; i < 5; ++i) press(w, Qt::Key_Down);
            press(w, Qt::Key_Delete);
            w->Racun("G");
            stayed = w->DokId == dokId;
            w->close();
        });
        vido::KASADISP(driver);
    });
    EXPECT_TRUE(lineKept);
    EXPECT_TRUE(fourthRefused);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(PrintedLines(), (Lines{"ČOKOLADA ĐAK|1.000|120.00", "ČOKOLADA MLEČNA|1.000|99.90",
                                     "KEKS PLAZMA|1.000|50.00"}));
    EXPECT_EQ(PrintedLines(), StoredLines());
    EXPECT_FALSE(Noted(dokId));
}

}  // namespace
