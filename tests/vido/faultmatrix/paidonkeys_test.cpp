// A receipt finished on the device's own keys while the program was gone: the device carried
// out the sale's lines (the XML service its whole document) and the program ended before it
// heard so, with no payment sent; the cashier then paid the receipt on the device's keys, its
// paper showing the total and the payment. At the new start the sale is stored once, as the
// device's figures tell or, where the device cannot tell, as the cashier reads the paper, and
// it is never printed again: the journal and the stored documents agree line for line and
// payment for payment, and no note is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using namespace fm;

class PaidOnKeys : public RiggedMatrix {};

TEST_P(PaidOnKeys, TheSaleIsStoredOnceAndNeverPrintedAgain) {
    const std::string dokId = OpenSale(71);
    RingUpFourth(*window, 71);
    ASSERT_TRUE(rig->HeardNothingAfterLines()) << "the rig cannot put the fault on";
    End(*window);
    ASSERT_TRUE(rig->Carried()) << "the device did not finish what it began";
    rig->Disarm();
    ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
    ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the sale's receipt";
    ASSERT_TRUE(vido::NotedPaid(dokId).empty()) << "no payment went";
    ASSERT_TRUE(rig->PayOnKeys());
    ASSERT_EQ(Closed(), 1u);
    ASSERT_EQ(ClosedReceipt(), std::make_pair(4, std::string("UKUPNO 370.15")));

    asked.clear();
    unexpected.clear();
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    EXPECT_EQ(Closed(), 1u) << "printed once";
    // The service keeps no figures of its receipts: the cashier answers from the paper.
    EXPECT_EQ(asked, "Da");
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                   dokId + "'"),
              (std::vector<std::vector<std::string>>{{"370.15", "true"}}));
    JournalAgrees(dokId);
    EXPECT_FALSE(rig->Device().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    if (HasFailure()) Forget(dokId);
}

INSTANTIATE_TEST_SUITE_P(Keys, PaidOnKeys, testing::Values("TFpHcpBest"), ClassOf);

}  // namespace
