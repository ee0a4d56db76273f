// The device-model rows of the settings dialog name a driver class the program can create.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dbtest.h"
#include "vido/fiscal/hcp/hcpdrivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

// A database fixture; the test uses its LoadDemoTwice and Rows helpers.
class HcpModuli : public vt::DbTest {};

TEST_F(HcpModuli, RowsOfTheThreeModels) {
    LoadDemoTwice("40_setup.sql");  // a second load adds nothing

    // Registers the HCP driver classes so that the NewFpDriver lookups below can find them by
    // name.
    vido::RegisterHcpDrivers();
    // count(*) over () puts the number of matching rows on every row. Expecting 3 there shows that
    // the second load did not duplicate any model. FpHcpBest is left out of the match.
    auto rows = Rows(
        "select klasa, \"CommType\", \"CommSpeed\"::int, \"CommPort\"::int, count(*) over () "
        "from moduli where tip = 'FP' and klasa like 'FpHcp%' and klasa <> 'FpHcpBest' "
        "order by sifra");
    ASSERT_EQ(rows.size(), 3u);
    const char* classes[] = {"FpHcp", "FpHcpP2DS", "FpHcpSecunda"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], classes[i]);
        EXPECT_EQ(rows[i][1], "COM");
        EXPECT_EQ(rows[i][2], "115200");
        EXPECT_EQ(rows[i][3], "1");
        EXPECT_EQ(rows[i][4], "3");
        // The driver class is the row's klasa with a "T" in front, for example "FpHcp" gives
        // "TFpHcp".
        auto driver = vido::NewFpDriver("T" + rows[i][0]);
        ASSERT_TRUE(driver) << rows[i][0];
        EXPECT_EQ(driver->ClassName(), "T" + rows[i][0]);
    }
}

}  // namespace
