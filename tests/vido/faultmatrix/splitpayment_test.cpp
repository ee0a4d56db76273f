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

std::string ClassOf(const testing::TestParamInfo<std::string>& cell) { return cell.param; }

INSTANTIATE_TEST_SUITE_P(LineByLine, SplitPaymentBegun,
                         testing::Values("TFpHcp", "TFpHcpSecunda", "TFpPosNet"), ClassOf);

}  // namespace
