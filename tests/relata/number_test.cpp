/*
 * Checks the runtime number helpers. NTRIM writes a Number with the decimal count it carries, and
 * arithmetic results keep decimals too. Round rounds half away from zero on the decimal value,
 * money is compared in whole hundredths, ParseNumber accepts a comma and leading or trailing
 * spaces, Str pads to a width or fills it with asterisks, and QUOTELITERAL wraps text in single
 * quotes and doubles any quote inside.
 */
#include <gtest/gtest.h>

#include "relata/globals.h"
#include "runtime/number.h"

using rt::Number;

TEST(Number, NtrimWritesTheDecimalsCarried) {
    struct Case {
        Number n;
        const char* text;
    } cases[] = {
        {Number(5), "5"},
        {Number(1.5), "1.5"},
        {Number(12.5, 3), "12.500"},
        {Number(-3.25), "-3.25"},
        {Number(0.0, 2), "0.00"},
        {Number(123456789012.0), "123456789012"},
        {Number(-0.0, 2), "0.00"},
        {Number(2.675, 2), "2.68"},
        {Number(1e15), "1000000000000000"},
    };
    // The raw value is streamed with each failure, so a failing row of the table shows which
    // number it was.
    for (const auto& c : cases) EXPECT_EQ(rt::NTRIM(c.n), c.text) << c.n.value();
}

TEST(Number, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    EXPECT_EQ(rt::Round(2.675, 2), 2.68);
    EXPECT_EQ(rt::Round(-2.675, 2), -2.68);
    // As a double, 1.005 lies just below 1.005, so plain binary rounding would give 1.00. The
    // expected 1.01 shows that rounding works on the decimal value.
    EXPECT_EQ(rt::Round(1.005, 2), 1.01);
    EXPECT_EQ(rt::Round(0.125, 2), 0.13);
    EXPECT_EQ(rt::Round(9.995, 2), 10.0);
    EXPECT_EQ(rt::Round(0.0004, 3), 0.0);
    EXPECT_EQ(rt::Round(0.0005, 3), 0.001);
    EXPECT_EQ(rt::Round(1234.5, 0), 1235.0);
    // A negative decimal count rounds to tens or hundreds: 1250 at -2 becomes 12.5 hundreds, which
    // rounds away from zero to 13, giving 1300.
    EXPECT_EQ(rt::Round(1250.0, -2), 1300.0);
    EXPECT_EQ(rt::Round(12.3, 5), 12.3);
}

TEST(Number, MoneyComparesInHundredths) {
    EXPECT_NE(0.7 + 0.1, 0.8);  // the reason for comparing in hundredths
    EXPECT_TRUE(rt::MoneyEqual(0.7 + 0.1, 0.8));
    EXPECT_EQ(rt::Hundredths(0.7 + 0.1), 80);
    // -12.345 is -1234.5 hundredths, which rounds away from zero to -1235.
    EXPECT_EQ(rt::Hundredths(-12.345), -1235);
    EXPECT_FALSE(rt::MoneyEqual(10.00, 10.01));
}

TEST(Number, ArithmeticKeepsDecimals) {
    EXPECT_EQ(rt::NTRIM(Number(0.7) + Number(0.1)), "0.8");
    EXPECT_EQ(rt::NTRIM(Number(12.5, 3) - Number(2)), "10.500");
    EXPECT_EQ(rt::NTRIM(Number(1.25) * Number(4)), "5.00");
    EXPECT_EQ(rt::NTRIM(Number(10) / Number(4)), "2.50");
    // Division by zero yields zero rather than an error, written with two decimals.
    EXPECT_EQ(rt::NTRIM(Number(1) / Number(0)), "0.00");
}

TEST(Number, ParseAndStr) {
    EXPECT_EQ(rt::NTRIM(rt::ParseNumber("12.500")), "12.500");
    EXPECT_EQ(rt::NTRIM(rt::ParseNumber(" -3,25 ")), "-3.25");
    EXPECT_EQ(rt::NTRIM(rt::ParseNumber("abc")), "0");
    EXPECT_EQ(rt::Str(3.5, 8, 2), "    3.50");
    // 123456 needs six characters but the width is 3, so the field is filled with asterisks
    // instead of being widened.
    EXPECT_EQ(rt::Str(123456, 3, 0), "***");
}

TEST(Number, QuoteLiteralDoublesQuotes) {
    EXPECT_EQ(rt::QUOTELITERAL("abc"), "'abc'");
    EXPECT_EQ(rt::QUOTELITERAL(""), "''");
    EXPECT_EQ(rt::QUOTELITERAL("it's"), "'it''s'");
}
