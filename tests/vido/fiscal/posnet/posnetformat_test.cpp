// Values and device text of the escape-framed printers: names both ways in the Latin and
// Cyrillic tables, amounts, quantities, small numbers, hex digits and unit codes.
#include <gtest/gtest.h>

#include <string>

#include "runtime/codepage.h"
#include "runtime/money.h"
#include "vido/fiscal/posnet/posnetformat.h"

namespace {

namespace posnet = vido::posnet;
using vido::framed::kCp852;
using vido::framed::kCpFpr;
using vido::framed::kCpFprCyr;
using vido::framed::kCpFprLat;

// Each code is cut to a char, so codes above 127 come out as the raw byte with that value; the
// device bytes in the cases are written this way.
std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += char(c);
    return s;
}

// Each case is checked four ways: to the Latin table, to the Cyrillic table, from the Cyrillic
// bytes back, and from the plain Latin form back.
TEST(PosNetFormat, NamesToTheDeviceAndBack) {
    const auto map = posnet::DeviceLetters();
    // Thirty entries: the fixed size of the letter table the cases below depend on.
    ASSERT_EQ(map.size(), 30u);
    // In the Cyrillic form a digraph is one byte. "Ljubljana" has 9 letters but 7 bytes, and
    // "DŽEP" gives 3 bytes. So reading back yields the single capital "LJ", not "Lj".
    struct Case {
        std::string text, latin, cyrillic, back;
    } cases[] = {
        {"Čaša", "Casa", Bytes({215, 224, 248, 224}), "Čaša"},
        {"Ljubljana", "Ljubljana", Bytes({138, 243, 225, 154, 224, 237, 224}), "LJubljana"},
        {"Đorđe", "Djordje", Bytes({128, 238, 240, 144, 229}), "Đorđe"},
        {"DŽEP", "DZEP", Bytes({143, 197, 207}), "DŽEP"},
        {"Ćuk i Žaba", "Cuk i Zaba", Bytes({142, 243, 234, ' ', 232, ' ', 198, 224, 225, 224}),
         "Ćuk i Žaba"},
        {"Q 1.5, x!", "Q 1.5, x!", "Q 1.5, x!", "Q 1.5, x!"},
        {"", "", "", ""},
    };
    // Each message carries the input text, so a failing row names its case.
    for (const Case& c : cases) {
        // In the Latin form Đ becomes the two letters "Dj", and the marks are dropped from Č, Ć, Š
        // and Ž.
        EXPECT_EQ(posnet::FormatTxt(map, c.text, kCp852, kCpFprLat), c.latin) << c.text;
        EXPECT_EQ(posnet::FormatTxt(map, c.text, kCp852, kCpFprCyr), c.cyrillic) << c.text;
        // The source table here is kCpFpr, not kCpFprCyr. Reading from the device goes through
        // that pair; the Cyrillic-to-CP852 pair is not accepted (see the empty results below).
        EXPECT_EQ(posnet::FormatTxt(map, c.cyrillic, kCpFpr, kCp852), c.back) << c.text;
        // The plain Latin letters are not turned back.
        EXPECT_EQ(posnet::FormatTxt(map, c.latin, kCpFpr, kCp852), c.latin) << c.text;
    }
}

TEST(PosNetFormat, PlaceholdersCaseModesAndOtherPairs) {
    const auto map = posnet::DeviceLetters();
    // The placeholder codes have no Latin letter; a byte 0 reads back as the first row with
    // 0 there.
    const std::string placeholders = rt::Cp852ToUtf8(Bytes({250, 251, 252, 253, 254, 255}));
    // Six placeholder codes in, six zero bytes out: one 0 per character, not an empty string.
    EXPECT_EQ(posnet::FormatTxt(map, placeholders, kCp852, kCpFprLat), std::string(6, '\0'));
    EXPECT_EQ(posnet::FormatTxt(map, std::string(1, '\0'), kCpFpr, kCp852), "Đ");
    // The case step comes before the plain letters.
    EXPECT_EQ(posnet::FormatTxt(map, "đak", kCp852, kCpFprLat, "A"), "DjAK");
    // "F" gives an upper first letter and lower for the rest, whatever the input case.
    EXPECT_EQ(posnet::FormatTxt(map, "čAŠA", kCp852, kCpFprLat, "F"), "Casa");
    // "*" lowers every letter before the Latin step.
    EXPECT_EQ(posnet::FormatTxt(map, "čaša", kCp852, kCpFprLat, "*"), "casa");
    // The case mode also works when reading from the device: the two bytes come back as "ČA".
    EXPECT_EQ(posnet::FormatTxt(map, Bytes({215, 224}), kCpFpr, kCp852, "A"), "ČA");
    // Pairs that are not accepted, including same-table and unknown names, give an empty string
    // rather than the input.
    for (auto [from, to] : {std::pair{kCp852, kCp852}, std::pair{kCpFprLat, kCp852},
                            std::pair{kCpFpr, kCpFprCyr}, std::pair{kCp852, "CP_1250"}})
        EXPECT_EQ(posnet::FormatTxt(map, "Čaša", from, to), "") << from << " " << to;
}

// Prices go out in para (×100) and quantities in thousandths (×1000). ToPriceFormat(0.29) must
// give 29, so the product is rounded, since 0.29*100 in double is just under 29. DecToHex writes
// upper-case digits padded to 2, 4 or 8. 256 gives "0100", and 65536 needs five digits but gets
// eight. The fraction is cut (173.9 gives AD, not AE), and -5.7 gives the digits of 5.
TEST(PosNetFormat, Numbers) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {posnet::ToPriceFormat(12.5), "1250"},
        {posnet::ToPriceFormat(0.29), "29"},
        {posnet::ToPriceFormat(-1.5), "-150"},
        {posnet::ToPriceFormat(0.0), "0"},
        {posnet::ToPriceFormat(rt::Money::FromPara(-1999)), "-1999"},
        {posnet::ToQuantFormat(1.5), "1500"},
        {posnet::ToQuantFormat(0.001), "1"},
        {posnet::ToQuantFormat(-2.0), "-2000"},
        {posnet::ToByteFormat(0), "0"},
        {posnet::ToByteFormat(3), "3"},
        {posnet::ToByteFormat(2.6), "3"},
        {posnet::DecToHex(0), "00"},
        {posnet::DecToHex(5), "05"},
        {posnet::DecToHex(173), "AD"},
        {posnet::DecToHex(255), "FF"},
        {posnet::DecToHex(256), "0100"},
        {posnet::DecToHex(65535), "FFFF"},
        {posnet::DecToHex(65536), "00010000"},
        {posnet::DecToHex(173.9), "AD"},
        {posnet::DecToHex(-5.7), "05"},
    };
    // Got and want are paired in the table, so the loop only compares them.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Unit names match with outer blanks trimmed and in any case (" kg ", "KG"). An inner blank ("k
// g"), "KOM" and unknown or empty names all give 0.
TEST(PosNetFormat, UnitCodes) {
    struct Case {
        const char* unit;
        int code;
    } cases[] = {{"g", 1},  {"KG", 2}, {" kg ", 2}, {"t", 3},    {"l", 4}, {"m", 5},
                 {"M2", 6}, {"m3", 7}, {"KOM", 0},  {"none", 0}, {"", 0},  {"k g", 0}};
    for (const Case& c : cases) EXPECT_EQ(posnet::UnitCode(c.unit), c.code) << c.unit;
    // Unit texts are three characters wide, padded with blanks. Code 0 is "KOM".
    const char* texts[] = {"KOM", "G  ", "KG ", "T  ", "L  ", "M  ", "M2 ", "M3 "};
    for (int code = 0; code < 8; ++code) EXPECT_EQ(posnet::UnitText(code), texts[code]);
    // Codes outside 0..7, on either side, fall back to "KOM".
    EXPECT_EQ(posnet::UnitText(8), "KOM");
    EXPECT_EQ(posnet::UnitText(-1), "KOM");
}

}  // namespace
