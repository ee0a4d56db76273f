// A sale on the real sale window through the start-up routine with the DP 25 driver it
// creates from the settings row, against the simulated printer and the database.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/dp25/dp25_db_fixture.h"
#include "tests/vido/fiscal/dp25/dp25_printed.h"
#include "tests/vido/fiscal/typedpayment.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/shell/kasainit.h"

namespace {

class Dp25Sale : public Dp25DbTest {
protected:
    void SetUp() override {
        Dp25DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fp.Close();  // the start-up opens its own driver
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        vido::RegisterFpDriver("TFpDp25", [] {
            auto d = std::make_unique<vt::Dp25>();
            d->SetReplyTime(50);
            return d;
        });
        SysPos->SetNoIVar("Pos_Driver", "FpDp25");
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", vt::kDp25Port);
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        Article("000001", "Kafa", 1, "45.25");
        Article("000002", "Sok", 2, "70");
    }

    // The sale window shown on the driver.
    static void Show(vido::TMain& w, vido::TFpDriver& driver) {
        w.Fp = &driver;
        w.Create();
        w.show();
        vt::Pump(5);
    }
    // Two lines rung up on the window's receipt (160.50); its number.
    std::string RingUp(vido::TMain& w) {
        const std::string dokId = w.DokId;
        Line(dokId, "000001", "2", "45.25");
        Line(dokId, "000002", "1", "70");
        w.Ds->ReFresh();
        return dokId;
    }

    // One receipt on a new window: two lines, closed in cash with 500.00.
    std::string Sell(vido::TFpDriver& driver) {
        auto w = std::make_unique<vido::TMain>();
        Show(*w, driver);
        const std::string dokId = RingUp(*w);
        vt::ModalScript script;
        script.Do([](QWidget* d) {
            auto* pay = qobject_cast<vido::TNaplata*>(d);
            ASSERT_TRUE(pay);
            pay->EdtGot->setFocus();
            pay->EdtGot->selectAll();
            for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
        w->Racun("G");
        EXPECT_TRUE(script.Done());
        EXPECT_NE(w->DokId, dokId) << "the sale stayed open";
        return dokId;
    }
};

TEST_F(Dp25Sale, NewArticlesFirstThenOnlyTheReceipt) {
    std::vector<std::string> first, second;
    std::string dok1, dok2;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        ran = true;
        EXPECT_EQ(driver.ClassName(), "TFpDp25");
        Sent();
        dok1 = Sell(driver);
        first = Sent();
        dok2 = Sell(driver);
        second = Sent();
    });
    ASSERT_TRUE(ran) << vt::Boxes(boxes);
    EXPECT_EQ(Only(first, "107"),
              "107:P\xC4"
              "1,45.25,Kafa" +
                  std::string(18, ' ') +
                  " 107:P\x80"
                  "2,70.00,Sok" +
                  std::string(19, ' '));
    EXPECT_EQ(Only(second, "107"), "");
    // The display (47, 35) aside.
    second.erase(std::remove_if(second.begin(), second.end(),
                                [](const std::string& r) {
                                    return r.rfind("47:", 0) == 0 || r.rfind("35:", 0) == 0;
                                }),
                 second.end());
    // The day's payment sums (65) first: they tell later whether the receipt was printed.
    EXPECT_EQ(Commands(second), "65 76 74 48 74 52 74 52 76 74 53 56");
    EXPECT_EQ(Only(second, "53"), "53:P500.00");
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 2);
    for (const std::string& dok : {dok1, dok2})
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dok + "'"),
                  (std::vector<std::vector<std::string>>{{"160.50", "true", "500.00"}}));
}

// A payment or close whose reply the device lost, the receipt-state query after it
// unanswered: the closing stops untold. The next End pays nothing twice and asks nothing the
// device can tell: a receipt still open is paid only for its rest and closed, one the device
// closed is settled from its day's payment sums. Stored once, line for line as printed.
TEST_F(Dp25Sale, AReplyLostAtThePaymentIsSettledByTheDeviceOnTheNextEnd) {
    struct Case {
        const char* name;
        int lostCommand;  // its reply lost, and the state query after it unanswered
        bool payAgain;    // the next End shows the payment dialog
    };
    // A payment recorded before it went: the next End goes on with it, no dialog.
    const Case cases[] = {{"payment", 53, false}, {"close", 56, false}};
    for (const Case& c : cases) {
        std::string dokId;
        std::size_t from = 0;
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            ran = true;
            vido::TMain w;
            Show(w, driver);
            dokId = RingUp(w);
            from = sim.Model().Journal().size();
            auto end = [&](bool payDialog) {
                vt::ModalScript script;
                if (payDialog)
                    script.Do(
                        [](QWidget* d) {
                            auto* pay = qobject_cast<vido::TNaplata*>(d);
                            ASSERT_TRUE(pay);
                            pay->EdtGot->setFocus();
                            pay->EdtGot->selectAll();
                            for (char ch : std::string("500"))
                                platform::SendKey(pay->EdtGot, ch, true);
                            platform::SendKey(QApplication::focusWidget(), platform::K_END);
                        },
                        true);
                w.Racun("G");
                EXPECT_TRUE(script.Done()) << c.name;
                EXPECT_EQ(script.Shown().size(), payDialog ? 1u : 0u) << c.name;
                EXPECT_EQ(script.Unanswered(), 0) << c.name << ": a question was asked";
            };
            // The state query after the lost reply is the third of the closing: the receipt's
            // state and its amount are asked before the payment.
            sim.SetPlan({{.command = c.lostCommand, .times = 1, .fault = {.dropReply = true}},
                         {.command = 76, .after = 2, .fault = {.silent = true}}});
            boxes.Clear();
            end(true);
            EXPECT_EQ(w.DokId, dokId) << c.name << ": stored while the device was silent";
            ASSERT_FALSE(boxes.Messages().empty()) << c.name;
            EXPECT_EQ(boxes.Messages().back().text, vido::fpstop::kNoAnswer) << c.name;

            sim.SetPlan({});
            boxes.Clear();
            end(c.payAgain);
            EXPECT_NE(w.DokId, dokId) << c.name << ": " << vt::Boxes(boxes);
        });
        ASSERT_TRUE(ran) << c.name << ": " << vt::Boxes(boxes);
        const vt::Dp25Printed printed = vt::PrintedSince(sim.Model().Journal(), from);
        EXPECT_EQ(printed.closed, 1) << c.name;
        std::vector<std::string> stored;
        for (const auto& row : Rows("select trim(a.naziv) || '|' || s.kol::numeric(12,3)::text || "
                                    "'|' || s.cena::numeric(12,2)::text from " +
                                    Year() +
                                    ".vido_stav s join artikli a on a.sifra=s.sifra where "
                                    "s.dokid='" +
                                    dokId + "' order by s.dokstav"))
            stored.push_back(row[0]);
        EXPECT_EQ(stored, (std::vector<std::string>{"Kafa|2.000|45.25", "Sok|1.000|70.00"}))
            << c.name;
        EXPECT_EQ(printed.lines, stored) << c.name << ": stored as printed";
        EXPECT_EQ(printed.paid, (std::map<char, rt::Money>{{'P', rt::Money::FromPara(50000)}}))
            << c.name << ": paid once";
        EXPECT_EQ(
            Rows("select iznos::text, stt_fp::text, pl_got::text, pl_cek::text, "
                 "pl_kre::text from " +
                 Year() + ".vido_dok where dokid='" + dokId + "'"),
            (std::vector<std::vector<std::string>>{{"160.50", "true", "500.00", "0.00", "0.00"}}))
            << c.name;
        EXPECT_TRUE(Rows("select dokid from vido_fiskal where dokid='" + dokId + "'").empty())
            << c.name << ": the note is settled";
    }
}

}  // namespace

namespace {

// Killed after the device took the first part of a split payment (the card goes first): the
// next start takes the receipt on as the sale's, and End pays only the recorded part the
// device did not take, as it was recorded (a cheque stays cheque); the sale is stored with
// what the device took, part for part, and the device printed one receipt.
TEST_F(Dp25Sale, KilledAfterAPaymentPartStoresWhatTheDeviceTook) {
    struct Case {
        const char* name;
        vt::TypedPayment typed;
        std::map<char, rt::Money> paid;   // what the device took, kind by kind
        std::vector<std::string> stored;  // iznos, pl_got, pl_cek, pl_kre, pl_ost
    };
    const std::vector<Case> cases = {
        {"card, then cash",
         {{&vido::TNaplata::EdtGot, "100"}, {&vido::TNaplata::EdtKre, "60.50"}},
         {{'D', rt::Money::FromPara(6050)}, {'P', rt::Money::FromPara(10000)}},
         {"160.50", "100.00", "0.00", "60.50", "0.00"}},
        {"card, then cheque",
         {{&vido::TNaplata::EdtGot, "0"},
          {&vido::TNaplata::EdtKre, "100"},
          {&vido::TNaplata::EdtCek, "60.50"}},
         {{'D', rt::Money::FromPara(10000)}, {'C', rt::Money::FromPara(6050)}},
         {"160.50", "0.00", "60.50", "100.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = sim.Model().Journal().size();
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            vido::TMain w;
            Show(w, driver);
            dokId = RingUp(w);
            // The first payment part goes through, then the device hears nothing.
            sim.SetPlan({{.command = 53, .after = 1, .fault = {.silent = true}}});
            vt::ModalScript script;
            vt::PayTyped(script, c.typed);
            w.Racun("G");
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(w.DokId, dokId) << "not stored";
        });
        sim.SetPlan({});
        ASSERT_TRUE(sim.Model().ReceiptOpen());
        boxes.Clear();
        // As the program starts: the receipt being paid is the sale's, as its note tells.
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        bool ran = false;
        vt::ModalScript startUp;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            ran = true;
            vido::TMain w;
            Show(w, driver);
            EXPECT_EQ(w.DokId, dokId) << "the sale on screen";
            EXPECT_EQ(startUp.Shown().size() + std::size_t(startUp.Unanswered()), 0u)
                << "no offer to close";
            // Asked again, the cashier pays 500.00 in cash: what the device took stands.
            vt::ModalScript end;
            vt::PayTyped(end, {{&vido::TNaplata::EdtGot, "500"}});
            w.Racun("G");
            EXPECT_NE(w.DokId, dokId) << "End stores the sale";
        });
        vido::SetOpenReceiptClaim(nullptr);
        ASSERT_TRUE(ran) << vt::Boxes(boxes);
        EXPECT_FALSE(sim.Model().ReceiptOpen());
        const vt::Dp25Printed printed = vt::PrintedSince(sim.Model().Journal(), from);
        EXPECT_EQ(printed.closed, 1);
        EXPECT_EQ(printed.lines, (std::vector<std::string>{"Kafa|2.000|45.25", "Sok|1.000|70.00"}));
        EXPECT_EQ(printed.paid, c.paid);
        // The device's payments of the receipt, kind by kind, are the stored ones.
        auto took = [&printed](char kind) {
            const auto it = printed.paid.find(kind);
            return (it == printed.paid.end() ? rt::Money() : it->second).Text();
        };
        const auto stored = Rows(
            "select iznos::text, pl_got::text, pl_cek::text, pl_kre::text, pl_ost::text from " +
            Year() + ".vido_dok where dokid='" + dokId + "'");
        ASSERT_EQ(stored.size(), 1u) << vt::Boxes(boxes);
        EXPECT_EQ(stored[0], c.stored);
        EXPECT_EQ(stored[0],
                  (std::vector<std::string>{"160.50", took('P'), took('C'), took('D'), "0.00"}));
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_pay"), "0");
    }
}

}  // namespace
