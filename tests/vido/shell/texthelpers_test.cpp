// Text and number helpers: the edge cases callers rely on.
#include <gtest/gtest.h>

#include "vido/shell/numhelpers.h"
#include "vido/shell/texthelpers.h"

namespace {

using namespace vido;

TEST(TextHelpers, NtrimAndNumToStr) {
    EXPECT_EQ(NTRIM(rt::Number(0)), "0");
    EXPECT_EQ(NTRIM(rt::Number(5000)), "5000");
    EXPECT_EQ(NTRIM(rt::Number(-3)), "-3");
    EXPECT_EQ(NTRIM(rt::Number(12.5, 2)), "12.50");
    EXPECT_EQ(QUOTELITERAL("ABC"), "'ABC'");
    EXPECT_EQ(QUOTELITERAL("it's"), "'it''s'");

    struct Case {
        double v;
        int dec;
        const char* want;
    };
    // Rounding is half away from zero on the decimal value: 2.675 gives 2.68 and -1.005 gives
    // -1.01, though the doubles are stored slightly off. -0.001 rounds to "0.00" with no minus
    // sign.
    for (const Case& c : {Case{2, 3, "2.000"}, Case{7.126, 2, "7.13"}, Case{12.7, 0, "13"},
                          Case{-1.005, 2, "-1.01"}, Case{2.675, 2, "2.68"}, Case{-0.001, 2, "0.00"},
                          Case{0, 0, "0"}})
        EXPECT_EQ(NUMTOSTR(c.v, c.dec), c.want) << c.v << " " << c.dec;
}

TEST(TextHelpers, StrToNum) {
    struct Case {
        const char* text;
        double value;
        int decimals;
    };
    // Leading blanks, one sign, digits and a point are read, and reading stops at the first other
    // character. The decimal count is the digits written after the point ("2.500" gives 3, "1."
    // gives 0). A text with no digit gives 0 with 0 decimals.
    for (const Case& c :
         {Case{"12", 12, 0}, Case{"  -3.25xyz", -3.25, 2}, Case{"", 0, 0}, Case{"x12", 0, 0},
          Case{".", 0, 0}, Case{"-", 0, 0}, Case{"7", 7, 0}, Case{"1.", 1, 0},
          Case{"2.500", 2.5, 3}, Case{"+4", 4, 0}, Case{".5", 0.5, 1}, Case{"-.", 0, 0}}) {
        rt::Number n = STRTONUM(c.text);
        EXPECT_DOUBLE_EQ(n.value(), c.value) << c.text;
        EXPECT_EQ(n.decimals(), c.decimals) << c.text;
    }
}

TEST(TextHelpers, QuotingSpacesAndReverse) {
    EXPECT_EQ(QUOTEDOUBLE("a\"b"), "\"a\"b\"");
    struct Case {
        const char* text;
        long len;
        const char* want;
    };
    // Runs of spaces shrink to one and the ends are trimmed, but a tab is kept as written. A
    // length above 0 pads or cuts to that many characters, counting "šđ" as two.
    for (const Case& c :
         {Case{"  a   b  c ", 0, "a b c"}, Case{"    ", 0, ""}, Case{"    ", 3, "   "},
          Case{"abc  def", 5, "abc d"}, Case{"a\t b", 0, "a\t b"},
          Case{"Čaša  mleka", 12, "Čaša mleka  "}, Case{"šđ", 4, "šđ  "}})
        EXPECT_EQ(SPACEREMOVE(c.text, c.len), c.want) << c.text;
    EXPECT_EQ(SWPSTR(""), "");
    EXPECT_EQ(SWPSTR("a"), "a");
    // Reversal works on characters, so each multibyte letter stays whole.
    EXPECT_EQ(SWPSTR("ačž1"), "1žča");
}

TEST(TextHelpers, UrlEscape) {
    EXPECT_EQ(URLESCAPE("!#$&'()*+,/:;=?@[]"),
              "%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D");
    // Space, "%" and non-ASCII letters pass through, so an existing "%20" is not escaped again.
    EXPECT_EQ(URLESCAPE("a b%20č"), "a b%20č");
    // Because "%" is never escaped, escaping twice gives the same text as escaping once.
    EXPECT_EQ(URLESCAPE(URLESCAPE("x=1&y")), "x%3D1%26y");
}

TEST(TextHelpers, StrToSec) {
    // 1·3600 + 2·60 + 3 = 3723.
    EXPECT_EQ(STRTOSEC("01:02:03"), 3723);
    EXPECT_EQ(STRTOSEC("23:59:59"), 86399);
    // A point works as a separator just as a colon does.
    EXPECT_EQ(STRTOSEC("10.20.30"), 37230);
    // Two fields are hours and minutes: 12·3600 + 30·60 = 45000.
    EXPECT_EQ(STRTOSEC("12:30"), 45000);
    EXPECT_EQ(STRTOSEC(""), 0);
}

// Expected items: texts as they are, numbers written as "#<plain form>".
std::vector<std::string> Items(const rt::Value& a) {
    // The value is indexed from 1 through Size().
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= a.Size(); ++i)
        out.push_back(a[i].IsNumber() ? "#" + NTRIM(a[i].Num()) : a[i].Text());
    return out;
}

TEST(TextHelpers, ReadDefFromString) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* sep;
        const char* conv;
        V want;
    };
    // One trailing separator, or a blank last item, adds no item, while inner items keep their
    // blanks. Empty text gives one empty item. Conversion happens with "DA" or an empty flag, not
    // with "da", and it turns only unsigned digits with a point into numbers, so "-3" and " 4"
    // stay text.
    const Case cases[] = {
        {"a;b;", ";", "NE", V{"a", "b"}},
        {"a;;b", ";", "NE", V{"a", "", "b"}},
        {"a; ", ";", "NE", V{"a"}},
        {" a ; b ", ";", "NE", V{"a", " b "}},
        {"", ";", "NE", V{""}},
        {";a", ";", "NE", V{"", "a"}},
        {"  whole text ", ";", "NE", V{"  whole text "}},
        {"1;x;2.5", ";", "DA", V{"#1", "x", "#2.5"}},
        {"1;x;2.5", ";", "", V{"#1", "x", "#2.5"}},
        {"1;x;2.5", ";", "NE", V{"1", "x", "2.5"}},
        {"1;x;2.5", ";", "da", V{"1", "x", "2.5"}},
        {"-3;a; 4", ";", "DA", V{"-3", "a", " 4"}},
        {"192.168.1.10", ".", "NE", V{"192", "168", "1", "10"}},
        {"2@šifra", "@", "DA", V{"#2", "šifra"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(READDEFFROMSTRING(c.text, c.sep, c.conv)), c.want) << c.text;
    // Without the third argument, items are converted as with "DA".
    EXPECT_EQ(Items(READDEFFROMSTRING("5;x", ";")), (V{"#5", "x"}));
}

TEST(NumHelpers, BinaryAndHex) {
    struct Case {
        double v;
        int bytes;
        const char* bin;
        const char* hex;
    };
    // The fraction is dropped (16.9 gives 10000 and 10). A negative value gives empty text unless
    // bytes are asked for. Bytes pad to two hex digits each but never cut, so 65536 with 1 byte
    // still gives "10000".
    for (const Case& c :
         {Case{5, 0, "101", "5"}, Case{255, 0, "11111111", "FF"}, Case{0, 0, "0", "0"},
          Case{0.5, 0, "0", "0"}, Case{-1, 0, "", ""}, Case{16.9, 0, "10000", "10"},
          Case{255, 2, "11111111", "00FF"}, Case{0, 1, "0", "00"}, Case{-1, 1, "", "00"},
          Case{4294967295.0, 0, "11111111111111111111111111111111", "FFFFFFFF"},
          Case{65536, 1, "10000000000000000", "10000"}}) {
        EXPECT_EQ(DECTOBIN(c.v), c.bin) << c.v;
        EXPECT_EQ(DECTOHEX(c.v, c.bytes), c.hex) << c.v << " " << c.bytes;
    }
    struct Read {
        const char* text;
        long long hex;
        long long bin;
    };
    // Only upper-case hex digits count ("ff" gives 0). "1A2" is 1·256 + 10·16 + 2 = 418, and "101"
    // read as hex is 257.
    for (const Read& r :
         {Read{"FF", 255, 0}, Read{"ff", 0, 0}, Read{"1A2", 418, 6}, Read{"1F ", 496, 4},
          Read{"", 0, 0}, Read{"101", 257, 5}, Read{"12", 18, 4}, Read{"0010", 16, 2}}) {
        EXPECT_EQ(HEXTODEC(r.text), r.hex) << r.text;
        EXPECT_EQ(BINTODEC(r.text), r.bin) << r.text;
    }
    EXPECT_EQ(STRTOHEX("255"), "FF");
    // The leading number 26 is read as 1A, then padded to two bytes, which is four digits.
    EXPECT_EQ(STRTOHEX("  26abc", 2), "001A");
    EXPECT_EQ(HEXTOSTR("1A2"), "418");
    // Empty hex text reads as "0".
    EXPECT_EQ(HEXTOSTR(""), "0");
}

TEST(NumHelpers, Bytes) {
    // Bytes come low first: 258 = 0x0102 becomes 02 01.
    EXPECT_EQ(NUMTOBYTE(1, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(NUMTOBYTE(258, 2), std::string("\x02\x01", 2));
    // A value too large for the width keeps its low bytes, and a negative value gives zero bytes.
    EXPECT_EQ(NUMTOBYTE(0x1FFFF, 2), std::string("\xFF\xFF", 2));  // low bytes kept
    EXPECT_EQ(NUMTOBYTE(-5, 2), std::string("\x00\x00", 2));
    EXPECT_EQ(BYTETONUM(NUMTOBYTE(1, 4)), 1);
    EXPECT_EQ(BYTETONUM("\xFF"), 255);
    EXPECT_EQ(BYTETONUM(""), 0);
    // Four bytes carry every whole value up to 2^32 − 1 there and back.
    for (double v : {0.0, 1.0, 255.0, 256.0, 65535.0, 16777216.0, 4294967295.0})
        EXPECT_EQ(BYTETONUM(NUMTOBYTE(v, 4)), (long long)v) << v;
}

}  // namespace
