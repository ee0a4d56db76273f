// The device-model row of the settings dialog for the local service driver names a class
// the program can create, reached over TCP on the service's port.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dbtest.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

class HcpBestModuli : public vt::DbTest {};

TEST_F(HcpBestModuli, RowOfTheModel) {
    LoadDemoTwice("40_setup.sql");  // a second load adds nothing

    vido::RegisterHcpBestDrivers();
    auto rows = Rows(
        "select klasa, \"CommType\", \"CommPort\"::int, \"CommIp\" from moduli "
        "where tip = 'FP' and klasa = 'FpHcpBest'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "TCP");
    EXPECT_EQ(rows[0][2], "3535");
    EXPECT_EQ(rows[0][3], "");
    auto driver = vido::NewFpDriver("T" + rows[0][0]);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ClassName(), "TFpHcpBest");
}

}  // namespace
