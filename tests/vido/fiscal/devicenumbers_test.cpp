// Numbers from device files kept to their ranges: what lies outside is refused, never
// converted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vido/fiscal/devicenumbers.h"

namespace {

TEST(DeviceNumbers, OutOfRangeIsRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        std::optional<long long> plu;
    } cases[] = {
        {0, 0},
        {12.9, 12},
        {vido::kMaxDevicePlu, vido::kMaxDevicePlu},
        {vido::kMaxDevicePlu + 1.0, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {9.3e18, std::nullopt},
        {-1, std::nullopt},
        {inf, std::nullopt},
        {nan, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::WholeWithin(c.v, 0, vido::kMaxDevicePlu), c.plu) << c.v;
    EXPECT_EQ(vido::AmountWithin(149.9, 0, vido::kMaxDevicePrice), 149.9);
    for (double bad : {-0.01, 1e300, 10'000'000.0, inf, nan})
        EXPECT_FALSE(vido::AmountWithin(bad, 0, vido::kMaxDevicePrice)) << bad;
}

}  // namespace
