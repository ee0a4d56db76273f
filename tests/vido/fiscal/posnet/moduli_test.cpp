// The device-model row of the escape-framed printer names a driver class the program can
// create.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dbtest.h"
#include "vido/fiscal/posnet/posnetdrivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

class PosNetModuli : public vt::DbTest {};

TEST_F(PosNetModuli, RowOfTheModel) {
    LoadDemoTwice("40_setup.sql");  // a second load adds nothing

    vido::RegisterPosNetDrivers();
    auto rows = Rows(
        "select klasa, \"CommType\", \"CommSpeed\"::int, \"CommPort\"::int from moduli "
        "where tip = 'FP' and klasa = 'FpPosNet'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"FpPosNet", "COM", "19200", "1"}));
    auto driver = vido::NewFpDriver("T" + rows[0][0]);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ClassName(), "TFpPosNet");
}

}  // namespace
