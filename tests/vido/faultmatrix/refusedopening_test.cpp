// The device refuses to open the receipt and its figures cannot tell whether anything
// printed: a driver that notes each sale command before it goes, with nothing of the receipt
// noted, sent nothing of it, so the cashier is not asked; once the device is sound the sale
// ends stored once, line for line with the device's journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class RefusedOpening : public RiggedMatrix {};

TEST_P(RefusedOpening, IsSettledWithoutAsking) {
    const std::string dokId = OpenSale(61);
    const std::vector<std::string> sale = SaleLines(dokId);
    ASSERT_TRUE(rig->RefuseOpening());
    boxes.Clear();
    End(*window);
    EXPECT_EQ(asked, "") << "nothing of the receipt went out: nothing to ask";
    EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
    EXPECT_EQ(Closed(), 0u);
    EXPECT_FALSE(rig->Device().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "the note settled";

    rig->Disarm();
    End(*window);
    JournalAgrees(dokId);
    std::vector<std::string> stored = StoredLines(dokId);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
    EXPECT_EQ(Closed(), 1u) << "one receipt";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LineByLine, RefusedOpening, testing::Values("TFpPosNet"), ClassOf);

}  // namespace
