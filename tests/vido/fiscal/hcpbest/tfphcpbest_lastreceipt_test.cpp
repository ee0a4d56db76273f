// What the local XML service driver tells of a sale's receipt after the service carried out its
// document and the program never heard the reply (no payment sent): the service reports only
// whether it holds a receipt open, so one it no longer holds cannot be told finished or not
// (paid on the device's keys, or dropped): the cashier is asked. A service that does not
// answer is told apart from one that answers without its state.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/vido/fiscal/hcpbest/hcpbest_db_fixture.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using vido::FpPrinted;

class HcpBestLastReceipt : public HcpBestDbTest {
protected:
    void SetUp() override {
        HcpBestDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A held reply costs the receipt's wait and the state query after it: short ones.
        SetWaits(2000, 300);
        TwoArticles();
    }
    // A sale of 286.00 whose receipt document the service carried out while its reply was
    // held, so the program stopped with its note: the document sent, no payment.
    void Carried(const std::string& dok) {
        vt::HcpBestFaults held;
        held.holdReplyOf = "RACUN";
        sim.SetFaults(held);
        (void)NotedSale(dok);
        sim.SetFaults({});
        ASSERT_TRUE(sim.Device().ReceiptOpen());
        ASSERT_EQ(vido::NotedSent(dok).size(), 2u);
        ASSERT_TRUE(vido::NotedPaid(dok).empty());
        boxes.Clear();
    }
};

TEST_F(HcpBestLastReceipt, TheServiceTellsOnlyAReceiptStillOpen) {
    struct Case {
        const char* name;
        std::function<void(vt::HcpBestService&)> then;
        FpPrinted told;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"still open", [](vt::HcpBestService&) {}, FpPrinted::Open, ""},
        {"paid on the device's keys", [](vt::HcpBestService& s) { ASSERT_TRUE(s.PayOnKeys()); },
         FpPrinted::Unknown, ""},
        {"dropped by the service", [](vt::HcpBestService& s) { s.Device().Cancel(); },
         FpPrinted::Unknown, ""},
        {"the state refused",
         [](vt::HcpBestService& s) {
             vt::HcpBestFaults refused;
             refused.failCommand = "STANJE_RACUNA";
             refused.failNumber = "1";
             s.SetFaults(refused);
         },
         FpPrinted::Unknown, "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[1] Nepoznata greška"},
        // Its silence is the settlement's to tell: no box of the driver's.
        {"silent",
         [](vt::HcpBestService& s) {
             vt::HcpBestFaults silent;
             silent.silent = true;
             s.SetFaults(silent);
         },
         FpPrinted::Silent, ""},
        {"not listening", [](vt::HcpBestService& s) { s.Refuse(true); }, FpPrinted::Silent,
         "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\n"
         "Fpp:[0] "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dok[16];
        std::snprintf(dok, sizeof dok, "0012550000%02d", ++n);
        ASSERT_NO_FATAL_FAILURE(Carried(dok));
        c.then(sim);
        vt::Best next;
        next.Init({{}, vt::HcpBestService::kHost, sim.Port(), {}, {}});
        next.Create();
        const vido::FpLastReceipt told =
            next.LastReceipt(next.ReceiptMark(dok), rt::Money::FromPara(28600));
        EXPECT_EQ(told.printed, c.told);
        EXPECT_FALSE(told.finished) << "the service tells no amount it finished";
        EXPECT_FALSE(told.figuresUnread);
        EXPECT_EQ(boxes.Take(), c.box);
        sim.Refuse(false);
        sim.SetFaults({});
        if (sim.Device().ReceiptOpen()) sim.Device().Cancel();
    }
}

// The service refused the sale's document: the driver that heard it knows no receipt of it
// began; after a new start that answer is gone, and the service cannot tell.
TEST_F(HcpBestLastReceipt, ARefusedDocumentBeganNoReceipt) {
    const std::string dok = "001255000001";
    vt::HcpBestFaults refused;
    refused.failCommand = "RACUN";
    refused.failNumber = "39";
    sim.SetFaults(refused);
    EXPECT_NE(Pairs(NotedSale(dok)).find("ZAVRSEN=.F."), std::string::npos);
    sim.SetFaults({});
    ASSERT_FALSE(sim.Device().ReceiptOpen());
    const vido::FpLastReceipt heard = fp.LastReceipt(fp.ReceiptMark(dok), rt::Money());
    EXPECT_EQ(heard.printed, FpPrinted::No);
    EXPECT_EQ(heard.finished, rt::Money());
    EXPECT_EQ(fp.LastReceipt(fp.ReceiptMark("001255000002"), rt::Money()).printed,
              FpPrinted::Unknown)
        << "another sale";
    vt::Best next;
    next.Init({{}, vt::HcpBestService::kHost, sim.Port(), {}, {}});
    next.Create();
    EXPECT_EQ(next.LastReceipt(next.ReceiptMark(dok), rt::Money()).printed, FpPrinted::Unknown);
}

}  // namespace
