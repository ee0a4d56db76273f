// Whether a receipt was printed, from the device's receipt state and its takings against the
// mark taken before the receipt began.
#include <gtest/gtest.h>

#include <optional>

#include "runtime/money.h"
#include "vido/fiscal/fptakings.h"

namespace {

using vido::FpPrinted;

TEST(FpTakings, OnlyWhatTheDeviceShowsDecides) {
    struct Case {
        const char* name;
        std::optional<bool> open;
        long long mark, now, amount;
        FpPrinted printed;
        bool asked;  // the takings were read
    } cases[] = {
        {"grown by the amount", false, 1000, 10050, 9050, FpPrinted::Yes, true},
        {"unchanged", false, 1000, 1000, 9050, FpPrinted::No, true},
        {"grown by another amount", false, 1000, 2000, 9050, FpPrinted::Unknown, true},
        {"fallen (a new day)", false, 1000, 0, 9050, FpPrinted::Unknown, true},
        {"takings unreadable", false, 1000, -1, 9050, FpPrinted::Unknown, true},
        {"no mark", false, -1, 9050, 9050, FpPrinted::Unknown, false},
        {"still open", true, 1000, 10050, 9050, FpPrinted::Open, false},
        {"state unknown", std::nullopt, 1000, 10050, 9050, FpPrinted::Unknown, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const FpPrinted printed = vido::FpPrintedByTakings(
            c.open, c.mark,
            [&] {
                asked = true;
                return c.now;
            },
            rt::Money::FromPara(c.amount));
        EXPECT_EQ(printed, c.printed) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

}  // namespace
