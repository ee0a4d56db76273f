// The device-model row of the settings dialog for the local service driver names a class
// the program can create, reached over TCP on the service's port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/dbtest.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

class HcpBestModuli : public vt::DbTest {};

TEST_F(HcpBestModuli, RowOfTheModel) {
    const char* src = std::getenv("VIDO_SOURCE_DIR");
    ASSERT_TRUE(src);
    std::ifstream file(std::string(src) + "/db/demo/40_setup.sql");
    std::stringstream sql;
    sql << file.rdbuf();
    ASSERT_FALSE(sql.str().empty());
    Exec(sql.str());
    Exec(sql.str());  // a second load adds nothing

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
