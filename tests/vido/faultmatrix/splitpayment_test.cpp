// A split payment, cash 100.00 and card 93.50, on a device that took its first payment
// command and then heard nothing: the receipt is the sale's and its payment has begun. End
// again, in the same run or after a new start, pays only what is still due, and the sale is
// stored once with what the device took, part for part (the card stays card), line for line
// with the device's journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/fiscal/typedpayment.h"
#include "vido/fiscal/fppaidincash.h"

namespace {

using namespace fm;

class SplitPaymentBegun : public RiggedMatrix {};

TEST_P(SplitPaymentBegun, EndAgainPaysOnlyWhatIsStillDue) {
    int n = 80;
    for (const bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "after a new start" : "End again in the same run");
        const std::string dokId = OpenSale(++n);
        ASSERT_TRUE(rig->SilentAfterFirstPayment());
        // Silent from the payment on, the device cannot tell this closing what it printed.
        untold = true;
        {
            vt::ModalScript script;
            vt::PayTyped(script,
                         {{&vido::TNaplata::EdtGot, "100"}, {&vido::TNaplata::EdtKre, "93.50"}});
            for (int i = 0; i < 6; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
            window->Racun("G");
        }
        untold = false;
        rig->Disarm();
        ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1");

        if (newStart) {
            StartAgain(dokId);
        } else {
            for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
        }

        EXPECT_EQ(Closed(), 1u) << "one receipt";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        JournalAgrees(dokId);
        EXPECT_EQ(StoredPayments(dokId), std::vector<std::string>{"100.00|0.00|93.50|0.00"})
            << "stored as the device took it";
        EXPECT_EQ(Rows("select iznos::text, pl_got::text, pl_kre::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "100.00", "93.50"}}));
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

// Cash 250.15 and card 120.00 of 370.15, the card part refused by the device, on a device
// that reports what is still due and on one that reports the receipt's total while it is
// being paid: the rest is paid in cash, the card is stored as not taken, and the cashier is
// told how the device finished the receipt; the journal and the stored payment agree.
class PaymentPartRefused : public RiggedMatrix {};

TEST_P(PaymentPartRefused, StoredAsNotTakenAndTheCashierTold) {
    int n = 90;
    for (const bool tellsTotal : {false, true}) {
        SCOPED_TRACE(tellsTotal ? "the device reports its total while paid"
                                : "the device reports what is still due");
        ASSERT_TRUE(rig->StateShowsTotal(tellsTotal));
        const std::string dokId = OpenSale(++n);
        RingUpFourth(*window, n);
        ASSERT_TRUE(rig->RefusePaymentPart(1));
        typed = {{&vido::TNaplata::EdtGot, "250.15"}, {&vido::TNaplata::EdtKre, "120"}};
        boxes.Clear();
        End(*window);
        rig->Disarm();
        typed.clear();

        EXPECT_NE(window->DokId, dokId) << "stored at once";
        const auto receipts = rig->Device().ClosedReceipts();
        ASSERT_EQ(receipts.size(), fromReceipt + 1) << "one receipt";
        std::vector<std::string> parts;
        for (const auto& p : receipts.back().payments)
            parts.push_back((p.kind == vt::FiscalDeviceModel::Pay::Card ? "card " : "cash ") +
                            p.amount.Text());
        EXPECT_EQ(parts, (std::vector<std::string>{"cash 250.15", "cash 120.00"}))
            << "the cash part once, the rest in cash";
        JournalAgrees(dokId);
        EXPECT_EQ(Rows("select iznos::text, pl_got::text, pl_kre::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"370.15", "370.15", "0.00"}}))
            << "the refused card stored as not taken";
        std::vector<std::string> told;
        for (const auto& m : boxes.Messages())
            if (m.text.rfind("Fiskalni uredjaj nije prihvatio placanje", 0) == 0)
                told.push_back(m.text);
        EXPECT_EQ(told, std::vector<std::string>{vido::FpPaidInCashText(
                            {{vido::FpPaidPart::Card, rt::Money::FromPara(12000)}},
                            rt::Money::FromPara(37015))});
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(LineByLine, SplitPaymentBegun,
                         testing::Values("TFpHcp", "TFpHcpSecunda", "TFpPosNet"), ClassOf);

INSTANTIATE_TEST_SUITE_P(Hcp, PaymentPartRefused, testing::Values("TFpHcp", "TFpHcpSecunda"),
                         ClassOf);

}  // namespace
