// The note's round trips of a closing, counted at the program's connection: on the framed
// family one per line (each line's sent record carrying the acknowledgement of the line
// before, the payment's record the last one), on the XML service two per receipt whatever
// its lines (the document's lines, then their acknowledgement with the payment's record);
// the sale window's own note trips do not grow with the lines.
#include <gtest/gtest.h>

#include <memory>

#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/notecost/notecost.h"

namespace {

class NoteCost : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(vt::PrepareRegister());
    }
    // End on a new sale of n lines on the device's window.
    vt::EndCost Cost(vt::CostDevice& device, int lines) {
        auto w = std::make_unique<vido::TMain>();
        w->Fp = &device.Driver();
        w->Create();
        w->show();
        vt::Pump(5);
        vt::RingUp(*w, lines);
        const vt::EndCost cost = vt::End(*w, device);
        w->Destroy();
        return cost;
    }
};

TEST_F(NoteCost, TheFramedFamilyWritesTheNoteOncePerLine) {
    vt::FramedCostDevice device;
    ASSERT_TRUE(device.Start());
    const vt::EndCost three = Cost(device, 3);
    const vt::EndCost fifty = Cost(device, 50);
    ASSERT_TRUE(three.stored);
    ASSERT_TRUE(fifty.stored);
    EXPECT_EQ(three.racunTrips, 1 + 3 + 1) << "the opening's, a trip per line and the payment's";
    EXPECT_EQ(fifty.racunTrips, 1 + 50 + 1);
    EXPECT_EQ(fifty.noteTrips - three.noteTrips, 47) << "the window's note trips stay as they are";
    EXPECT_EQ(boxes.Take(), "");
}

TEST_F(NoteCost, TheXmlServiceWritesTheNoteTwicePerReceipt) {
    vt::XmlCostDevice device;
    ASSERT_TRUE(device.Start());
    const vt::EndCost three = Cost(device, 3);
    const vt::EndCost fifty = Cost(device, 50);
    ASSERT_TRUE(three.stored);
    ASSERT_TRUE(fifty.stored);
    EXPECT_EQ(three.racunTrips, 2) << "the document's lines, then their acknowledgement with "
                                      "the payment's record";
    EXPECT_EQ(fifty.racunTrips, 2);
    EXPECT_EQ(fifty.noteTrips, three.noteTrips);
    EXPECT_EQ(boxes.Take(), "");
}

}  // namespace
