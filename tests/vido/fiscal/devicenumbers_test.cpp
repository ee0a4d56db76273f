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
        {12, 12},
        {12.9, std::nullopt},  // never cut to another number
        {-0.5, std::nullopt},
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

// An article number as a device's list writes it: a whole number from 0 to the largest PLU,
// or nothing; "5.5" is not article 5, "1e1" not article 1 or 10.
TEST(DeviceNumbers, ListedArticleNumbersAreWholeAsWritten) {
    struct Case {
        const char* text;
        std::optional<long long> plu;
    } cases[] = {
        {"5", 5},
        {" 12 ", 12},
        {"12.00", 12},
        {"0", 0},
        {"9999999999999", vido::kMaxDevicePlu},
        {"5.5", std::nullopt},
        {"1e1", std::nullopt},
        {"-3", std::nullopt},
        {"", std::nullopt},
        {"10000000000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x1f", std::nullopt},
        {"+4", std::nullopt},
        {"4,0", std::nullopt},
        // Whole only as written: every fraction digit 0, whatever a double makes of it.
        {"5.0", 5},
        {"5.000", 5},
        {"007", 7},
        {"4.99999999999999999", std::nullopt},
        {"0.99999999999999999", std::nullopt},
        {"9999999999998.9999", std::nullopt},
        {"5.0000000000000000001", std::nullopt},
        {"12.", std::nullopt},
        {"00000000000000000000012", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(vido::ListedPlu(c.text), c.plu) << c.text;
    EXPECT_EQ(vido::ListedTaxGroup("3"), 3);
    EXPECT_EQ(vido::ListedTaxGroup("3.00"), 3);
    for (const char* bad : {"2.9999999999999999", "2.5", "100", "-1", "abc", ""})
        EXPECT_FALSE(vido::ListedTaxGroup(bad)) << bad;
}

// A name a device gave is a name only without control characters or undecoded text.
TEST(DeviceNumbers, ReadableNames) {
    for (const char* good : {"Hleb", "", "Čaj, 0.5 l",
                             "a\x80"
                             "b"})
        EXPECT_TRUE(vido::ReadableName(good)) << good;
    for (const char* bad : {"Dv\x07"
                            "a",
                            "\x01", "A\tB", "A\nB", "A\x7F",
                            "Hl\uFFFD"
                            "eb"})
        EXPECT_FALSE(vido::ReadableName(bad)) << bad;
}

}  // namespace
