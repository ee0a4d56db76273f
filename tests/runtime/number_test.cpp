// NTRIM at the top of the double range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/number.h"

namespace {

TEST(Ntrim, HugeValuesAreWrittenWhole) {
    struct Case {
        double v;
        int decimals;
    } cases[] = {{1e127, 0},   {1e128, 0},     {-3.5e200, 2},
                 {DBL_MAX, 0}, {-DBL_MAX, 15}, {9.99e126, 3}};
    for (const auto& c : cases) {
        const std::string s = rt::NTRIM(rt::Number(c.v, c.decimals));
        SCOPED_TRACE(s);
        // Every whole digit of the number, then exactly its decimals.
        const auto whole = std::size_t(std::floor(std::log10(std::fabs(c.v)))) + 1;
        const std::size_t sign = c.v < 0 ? 1 : 0;
        EXPECT_NEAR(double(s.size()), double(sign + whole + (c.decimals ? 1 + c.decimals : 0)),
                    1.0);
        EXPECT_EQ(s.find_first_not_of("-0123456789."), std::string::npos);
        if (c.decimals) {
            EXPECT_EQ(s.substr(s.size() - c.decimals - 1), "." + std::string(c.decimals, '0'));
        }
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), c.v);  // reads back as the same number
    }
    EXPECT_EQ(rt::NTRIM(rt::Number(12.5, 2)), "12.50");
}

}  // namespace
