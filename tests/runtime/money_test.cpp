/*
 * Tests rt::Money, an amount counted in whole para (hundredths) as an integer. Sums stay exact
 * where doubles drift, and values are rounded half away from zero on their decimal digits.
 * Quantity times price is rounded on the quantity's own digits. Tests also cover text output,
 * parsing with comma or point, conversion from runtime Values and numeric text, and refusal of
 * counts past the long long range.
 */
#include <gtest/gtest.h>

#include "runtime/money.h"
#include "runtime/value.h"

using rt::Money;

TEST(Money, SumsExactlyWhereDoublesDrift) {
    // 0.1 + 0.2 is not 0.3 as a double, but as Money it is exactly 30 para.
    EXPECT_EQ(Money::FromNumber(0.1) + Money::FromNumber(0.2), Money::FromPara(30));
    EXPECT_EQ((Money::FromNumber(0.7) + Money::FromNumber(0.1)).Text(), "0.80");
    Money sum;
    // Ten thousand additions of one para give exactly 100.00, which is 10000 para.
    for (int i = 0; i < 10000; ++i) sum += Money::FromNumber(0.01);
    EXPECT_EQ(sum, Money::FromPara(10000));
}

TEST(Money, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double v;
        long long para;
    } cases[] = {{2.675, 268},
                 {-2.675, -268},
                 {1.005, 101},
                 {0.004, 0},
                 {0.005, 1},
                 {-0.005, -1},
                 {9999999999999.99, 999999999999999LL}};
    // 2.675 is stored as a double just below itself, yet it gives 268, so rounding follows the
    // decimal digits and not the binary value.
    for (auto c : cases) EXPECT_EQ(Money::FromNumber(c.v).Para(), c.para) << c.v;
}

TEST(Money, QuantityTimesPriceUsesTheQuantitysDigits) {
    struct Case {
        double qty;
        long long pricePara, para;
    } cases[] = {{1.0004, 50000, 50020}, {3, 1999, 5997},   {0.333, 100, 33}, {2.5, 1, 3},
                 {-2.5, 1, -3},          {1.5, -101, -152}, {0.001, 49, 0},   {10.005, 1000, 10005},
                 {0, 12345, 0}};
    // Worked cases: 1.0004 × 500.00 = 500.20, and 2.5 × 0.01 = 0.025, which rounds away from zero
    // to 3 para.
    for (auto c : cases)
        EXPECT_EQ(Money::Times(c.qty, Money::FromPara(c.pricePara)).Para(), c.para) << c.qty;
}

TEST(Money, TextAndParse) {
    EXPECT_EQ(Money::FromPara(123450).Text(), "1234.50");
    EXPECT_EQ(Money::FromPara(-5).Text(), "-0.05");
    EXPECT_EQ(Money::FromPara(999999999999999LL).Text(), "9999999999999.99");
    // A comma is taken as the decimal point, surrounding blanks are trimmed, and a whole number
    // gets two zero decimals.
    EXPECT_EQ(Money::Parse("12,5"), Money::FromPara(1250));
    EXPECT_EQ(Money::Parse(" -3.25 "), Money::FromPara(-325));
    EXPECT_EQ(Money::Parse("1500"), Money::FromPara(150000));
    // Refused: more than two decimals, a space inside the digits, and a doubled sign.
    for (const char* bad : {"", "-", "1.234", "1.2.3", "12a", "1 500", "--3"})
        EXPECT_FALSE(Money::Parse(bad).has_value()) << bad;
}

TEST(Money, FromRuntimeValues) {
    // 12.345 rounds to 12.35; a nil value gives zero.
    EXPECT_EQ(Money::FromValue(rt::Value(12.345)), Money::FromPara(1235));
    EXPECT_EQ(Money::FromValue(rt::Value("7.10")), Money::FromPara(710));
    EXPECT_EQ(Money::FromValue(rt::Value()), Money());
    EXPECT_DOUBLE_EQ(Money::FromPara(710).ToDouble(), 7.10);
}

TEST(Money, FromNumericTextRoundsOnItsDigits) {
    struct Case {
        const char* text;
        long long para;
    } cases[] = {{"1234.5650", 123457},
                 {"-1234.5650", -123457},
                 {"0.0049999", 0},
                 {"0.005", 1},
                 {"12", 1200},
                 {"12.3", 1230},
                 {"9999999999999.99", 999999999999999LL},
                 {"92233720368547758.07", 9223372036854775807LL}};
    // FromNumeric rounds on its text digits: 1234.5650 gives 1234.57, and the largest accepted
    // amount is the long long maximum in para.
    for (auto c : cases) EXPECT_EQ(Money::FromNumeric(c.text), Money::FromPara(c.para)) << c.text;
    // Unlike Parse, FromNumeric refuses a comma; 92233720368547759 whole units overflow the para
    // count.
    for (const char* bad : {"", "-", "NaN", "1,5", "1.2.3", "92233720368547759"})
        EXPECT_FALSE(Money::FromNumeric(bad).has_value()) << bad;
    EXPECT_EQ(Money::FromValue(rt::Value("1.005")), Money::FromPara(101));
}

TEST(Money, ParseRefusesAmountsBeyondTheCount) {
    EXPECT_EQ(Money::Parse("92233720368547758.07"), Money::FromPara(9223372036854775807LL));
    EXPECT_FALSE(Money::Parse("92233720368547759").has_value());
    EXPECT_FALSE(Money::Parse("999999999999999999999").has_value());
}
