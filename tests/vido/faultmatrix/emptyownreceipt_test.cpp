// The receipt opened with the sale's number and every line of it refused, its void refused
// too: the empty receipt the device holds open is the sale's own. Once the device takes lines
// again, End in the same run or after a new start sells the lines onto it, and the sale ends
// stored once, line for line with the device's journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class EmptyOwnReceipt : public RiggedMatrix {};

TEST_P(EmptyOwnReceipt, GoesOnWithTheSalesLines) {
    int n = 85;
    for (const bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "after a new start" : "End again in the same run");
        const std::string dokId = OpenSale(++n);
        ASSERT_TRUE(rig->Arm(MatrixFault::Refusal));  // every line
        ASSERT_TRUE(rig->RefuseVoid());
        End(*window);
        ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
        ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the receipt stays open";
        EXPECT_TRUE(rig->Device().Lines().empty());
        EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kLineRefused});

        rig->Disarm();
        ASSERT_TRUE(rig->RefuseVoid());  // the receipt cannot be left: it must go on
        if (newStart) {
            StartAgain(dokId);
        } else {
            for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
        }
        rig->Disarm();

        EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true"}}))
            << "stored, fiscalised";
        EXPECT_EQ(Closed(), 1u) << "one receipt";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        JournalAgrees(dokId);
        for (const std::string& s : stops)
            EXPECT_EQ(s.find("ne pripada ovoj prodaji"), std::string::npos) << s;
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

// The one line-by-line class whose receipt opens before its first line.
INSTANTIATE_TEST_SUITE_P(LineByLine, EmptyOwnReceipt, testing::Values("TFpPosNet"), ClassOf);

}  // namespace
