// The device refuses to tell its day's takings when End begins: without that figure nobody
// could later tell whether the receipt printed, so nothing goes to the device and no note is
// written, the cashier told why; the device sound again, End prints and stores the sale once,
// line for line. On every class that prints line by line and tells its takings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/sale/settlement.h"

namespace {

using namespace fm;

class TakingsRefused : public RiggedMatrix {};

TEST_P(TakingsRefused, NothingGoesAndTheNextEndPrintsOnce) {
    const std::string dokId = OpenSale(71);
    if (!rig->RefuseTakings()) GTEST_SKIP() << "the device's figures are not its takings";
    const std::size_t journal = rig->Device().Journal().size();
    boxes.Clear();
    End(*window);
    EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
    EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing went to the device";
    EXPECT_FALSE(rig->Device().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note written";
    bool told = false;
    for (const auto& m : boxes.Messages()) told |= m.text.rfind(vido::kMarkNotRead, 0) == 0;
    EXPECT_TRUE(told) << "the cashier is told why";

    rig->Disarm();
    End(*window);
    EXPECT_NE(window->DokId, dokId) << "stored";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LineByLine, TakingsRefused, testing::ValuesIn(LineByLine()), ClassOf);

}  // namespace
