// The HCP value codecs as pure functions: whole numbers in bytes, scaled amounts, dates
// and device times with the summer-time hour, digit texts, and reply fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hcplink.h"
#include "vido/fiscal/hcp/hcpcodecs.h"

namespace hcp = vido::hcp;
using vt::Hex;

namespace {

rt::Date Ymd(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

// NumToByte writes the value's whole part little-endian into the given number of bytes. For
// example, 1000 is 0x3E8, which gives "E8 03 00 00". A fraction is dropped (2.9 gives 02), a
// negative value gives zero bytes, and a width of 0 gives an empty string.
TEST(HcpCodecs, WholeNumbersInBytes) {
    struct Case {
        int bytes;
        double value;
        std::string hex;
    } cases[] = {
        {2, 9, "09 00"},
        {4, 1000, "E8 03 00 00"},
        {4, 123456, "40 E2 01 00"},
        {4, -5, "00 00 00 00"},
        {1, 2.9, "02"},
        {1, 255, "FF"},
        {8, 86400000.0 * 9000, "00 60 92 0C B5 00 00 00"},
        {0, 7, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = hcp::NumToByte(c.bytes, c.value);
        EXPECT_EQ(Hex(bytes), c.hex) << c.value;
        // A round trip is only expected where the bytes hold the value: -5 was written as zeros
        // and a zero width wrote nothing.
        if (c.value >= 0 && c.bytes > 0) {
            EXPECT_EQ(hcp::ByteToNum(bytes), (unsigned long long)(c.value)) << c.value;
        }
    }
    // ByteToNum reads empty input as 0. Eight 0xFF bytes fill all 64 bits of the unsigned result.
    EXPECT_EQ(hcp::ByteToNum(""), 0u);
    EXPECT_EQ(hcp::ByteToNum(std::string(8, '\xFF')), ~0ULL);
}

TEST(HcpCodecs, ScaledAmountsDropTheirFractionAfterRounding) {
    struct Case {
        double value;
        long long whole;
    } cases[] = {
        {1.15 * 100, 115},    {7.8, 7},         {-2.7, -2},
        {-1.5, -1},           {0.29 * 100, 29}, {1.005 * 1000, 1005},
        {12.345 * 100, 1234}, {0, 0},           {2.996, 3},
        {-2.996, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(hcp::NumToInt(c.value), c.whole) << c.value;
}

// A date is written as milliseconds since midnight of 2000-01-01. One day is 86400000 =
// 0x05265C00, and 2024-03-05 lies 8830 days on. A date before 2000 comes out as all zeros.
TEST(HcpCodecs, DatesAreMidnightsInMilliseconds) {
    EXPECT_EQ(Hex(hcp::DatToByte(8, Ymd(2000, 1, 1))), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(hcp::DatToByte(8, Ymd(2000, 1, 2))), "00 5C 26 05 00 00 00 00");
    EXPECT_EQ(hcp::ByteToNum(hcp::DatToByte(8, Ymd(2024, 3, 5))), 8830ULL * 86400000ULL);
    EXPECT_EQ(Hex(hcp::DatToByte(8, Ymd(1999, 12, 31))), "00 00 00 00 00 00 00 00");
}

// The hour added to the device's time depends on the computer's date, not on the decoded one. It
// is +1, and +2 from the last Sunday of March (2024-03-31, 2025-03-30) up to the day before the
// last Sunday of October (2024-10-27).
TEST(HcpCodecs, DeviceTimeTakesItsHourFromTheComputersDate) {
    const std::string zero(8, '\0');
    struct Case {
        rt::Date today;
        std::string time;
    } cases[] = {
        {Ymd(2024, 1, 15), "01:00:00"},  {Ymd(2024, 3, 30), "01:00:00"},
        {Ymd(2024, 3, 31), "02:00:00"},  {Ymd(2024, 7, 1), "02:00:00"},
        {Ymd(2024, 10, 26), "02:00:00"}, {Ymd(2024, 10, 27), "01:00:00"},
        {Ymd(2025, 3, 29), "01:00:00"},  {Ymd(2025, 3, 30), "02:00:00"},
    };
    for (const auto& c : cases) {
        // Eight zero bytes are 2000-01-01 at midnight, so the time text shows only the added hour.
        auto [date, time] = hcp::ByteToDat(zero, c.today);
        EXPECT_EQ(date, Ymd(2000, 1, 1)) << c.today.ToString();
        EXPECT_EQ(time, c.time) << c.today.ToString();
    }
    // A day, 1 h 2 min 3.999 s: the milliseconds are dropped, the winter hour added.
    auto [date, time] = hcp::ByteToDat(hcp::NumToByte(8, 86400000 + 3723999), Ymd(2024, 12, 1));
    EXPECT_EQ(date, Ymd(2000, 1, 2));
    EXPECT_EQ(time, "02:02:03");
    // 23:30 in summer runs into the next day.
    auto [next, late] = hcp::ByteToDat(hcp::NumToByte(8, 84600000), Ymd(2024, 6, 1));
    EXPECT_EQ(next, Ymd(2000, 1, 2));
    EXPECT_EQ(late, "01:30:00");
}

// DecToHex gives upper-case digits with no padding, and an empty text for negatives. HexToDec
// takes either case; in the "G1" case the G adds nothing and the read gives 1. BinToDec reads
// "1x1" as 5.
TEST(HcpCodecs, DigitTexts) {
    EXPECT_EQ(hcp::DecToHex(0), "0");
    EXPECT_EQ(hcp::DecToHex(255), "FF");
    EXPECT_EQ(hcp::DecToHex(4096), "1000");
    EXPECT_EQ(hcp::DecToHex(-5), "");
    struct Read {
        const char* hex;
        long long value;
    } reads[] = {{"1a", 16}, {"FF", 255}, {"0C", 12}, {"", 0}, {"G1", 1}};
    for (const auto& r : reads) EXPECT_EQ(hcp::HexToDec(r.hex), r.value) << r.hex;
    EXPECT_EQ(hcp::DecToBin(0), "0");
    EXPECT_EQ(hcp::DecToBin(10), "1010");
    EXPECT_EQ(hcp::DecToBin(-1), "");
    EXPECT_EQ(hcp::BinToDec("1010"), 10);
    EXPECT_EQ(hcp::BinToDec("1x1"), 5);
    EXPECT_EQ(hcp::SwpStr("abc"), "cba");
    EXPECT_EQ(hcp::SwpStr(""), "");
}

// Each Field gives a width, a type letter and a decimal count. "C" gives text, "N" divides by 10
// to the decimals (12345 with 2 gives 123.45), "D" gives a nested value with the date at [1] and
// the time text at [2], and "X" adds nothing. The data holds only 14 bytes, so the last four
// fields read past its end.
TEST(HcpCodecs, ReplyFieldsAndMissingBytes) {
    const rt::Date winter = Ymd(2024, 1, 10), summer = Ymd(2024, 8, 10);
    std::string data = "AB" + hcp::NumToByte(4, 12345) + hcp::NumToByte(8, 86400000);
    std::vector<hcp::Field> fields = {
        {2, "C", 0}, {4, "N", 2}, {8, "D", 0}, {1, "X", 0}, {3, "C", 0}, {2, "N", 3}, {8, "D", 0},
    };
    rt::Array v = hcp::Extract(data, fields, winter);
    ASSERT_EQ(v.size(), 6u);  // the "X" field gives nothing
    EXPECT_EQ(v[0].Text(), "AB");
    EXPECT_DOUBLE_EQ(v[1].Num().value(), 123.45);
    EXPECT_EQ(v[2][1].AsDate(), Ymd(2000, 1, 2));
    EXPECT_EQ(v[2][2].Text(), "01:00:00");
    // Fields past the data give empty text, zero, and the 2000-01-01 date with the computer's
    // hour.
    EXPECT_EQ(v[3].Text(), "");
    EXPECT_DOUBLE_EQ(v[4].Num().value(), 0);
    EXPECT_EQ(v[5][1].AsDate(), Ymd(2000, 1, 1));
    EXPECT_EQ(v[5][2].Text(), "01:00:00");
    // With no data at all, a date field still gets its hour from the computer's date, here the
    // summer +2.
    EXPECT_EQ(hcp::Extract("", {{8, "D", 0}}, summer)[0][2].Text(), "02:00:00");
    // A short last field takes what there is.
    EXPECT_EQ(hcp::Extract("\x01", {{2, "N", 0}}, winter)[0].Int(), 1);
}

}  // namespace
