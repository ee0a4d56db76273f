// The receipt entries of the exchange-folder driver: the quantity texts of a line entry and
// the payment entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/fiscal/comtrade/comtradereceipt.h"

namespace {

using Texts = std::vector<std::string>;
using vido::comtrade::QuantityTexts;

// Each text fits five characters. When a quantity does not fit, it splits into pieces that sum to
// it: 12.345 becomes "10" plus "2.345", 1234.5 becomes "1000" plus "234.5", and 100.25 becomes
// "100" plus "00.25". Trailing zeros drop, so 10000 gives "10".
TEST(ComTradeQuantity, EachQuantityGivesItsEntries) {
    const struct {
        long long thousandths;
        Texts texts;
    } cases[] = {
        {3000, {"3"}},
        {0, {"0"}},
        {1500, {"1.5"}},
        {1250, {"1.25"}},
        {125, {"0.125"}},
        {1, {"0.001"}},
        {12345000, {"12345"}},
        {12345, {"10", "2.345"}},
        {1234500, {"1000", "234.5"}},
        {100250, {"100", "00.25"}},
        {99999999, {"99990", "9.999"}},
        {10000, {"10"}},
        {99999000, {"99999"}},
    };
    for (const auto& c : cases) {
        const auto texts = QuantityTexts(c.thousandths);
        ASSERT_TRUE(texts) << c.thousandths;
        EXPECT_EQ(*texts, c.texts) << c.thousandths;
    }
}

// Quantities of 100000 units and above, and negative ones, give no texts at all instead of a
// cut-down entry.
TEST(ComTradeQuantity, QuantitiesBeyondTheEntriesAreRefused) {
    for (long long t : {100000000LL, 123456789LL, -1000LL}) EXPECT_FALSE(QuantityTexts(t)) << t;
}

TEST(ComTradeQuantity, LineEntryCarriesQuantityAndNumber) {
    // The quantity text goes into the entry exactly as given, leading zeros included.
    EXPECT_EQ(vido::comtrade::LineEntry("00.25", 7), "<Plu kol=\"00.25\">7</Plu>");
}

// Cash, cheque, transfer and card give kind numbers 1, 2, 2 and 3, with amounts in two decimals. A
// zero or negative amount adds no entry, so all-zero payments give an empty list.
TEST(ComTradePayments, OneEntryPerAmountAboveZeroInTheKindsOrder) {
    using rt::Money;
    auto m = [](long long para) { return Money::FromPara(para); };
    const struct {
        Money cash, cheque, transfer, card;
        Texts entries;
    } cases[] = {
        {m(50000), {}, {}, {}, {"<Vrsta kol=\"500.00\">1</Vrsta>"}},
        {{},
         m(3000),
         m(2000),
         {},
         {"<Vrsta kol=\"30.00\">2</Vrsta>", "<Vrsta kol=\"20.00\">2</Vrsta>"}},
        {m(1050),
         {},
         {},
         m(990),
         {"<Vrsta kol=\"10.50\">1</Vrsta>", "<Vrsta kol=\"9.90\">3</Vrsta>"}},
        {{}, {}, {}, {}, {}},
        {m(-100), {}, {}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vido::comtrade::PaymentEntries(c.cash, c.cheque, c.transfer, c.card), c.entries);
}

}  // namespace
