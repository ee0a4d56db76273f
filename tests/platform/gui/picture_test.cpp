// The display pictures of entry fields and grids.
#include <gtest/gtest.h>

#include "platform/gui/picture.h"
#include "runtime/number.h"

using platform::PictureKey;
using platform::Transform;
using platform::TransformNumber;

// Each 9 is a digit place, and each comma a separator that shows only between digits, blank
// otherwise. The value is rounded to the template's decimals and right-aligned, with the minus
// just before the first digit.
TEST(Picture, NumericTemplates) {
    struct Case {
        double value;
        const char* picture;
        const char* shown;
    } cases[] = {
        {0, "999,999,999.99", "          0.00"},
        {1234.5, "999,999.99", "  1,234.50"},
        {12.346, "999,999,999.99", "         12.35"},
        {-5, "999,999,999.99", "         -5.00"},
        {-1234.5, "999,999.99", " -1,234.50"},
        {1234567.891, "999,999,999.99", "  1,234,567.89"},
        {2.675, "99.99", " 2.68"},     // half away from zero on the decimal value
        {-0.001, "999.99", "  0.00"},  // rounds to zero: no sign
        {12.5, "99,999.999", "    12.500"},
        {7, "9", "7"},
        {42, "99", "42"},
        {0.5, "999.999", "  0.500"},
        {-999, "9,999", " -999"},  // the sign may take a separator's place
        {999999, "999,999", "999,999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformNumber(c.value, c.picture), c.shown) << c.picture << " " << c.value;
}

// A value too large for the template, or a negative one with no room for its sign, is shown
// without separators. It is still rounded to the template's decimals, so parsing the text back
// gives the rounded value.
TEST(Picture, ValueThatDoesNotFitKeepsItsNumber) {
    struct Case {
        double value;
        const char* picture;
    } cases[] = {
        {12345678901234.0, "999,999,999.99"},
        {100, "99"},
        {-99, "99"},  // no room for the sign
        {123456.789, "99,999.999"},
    };
    for (const auto& c : cases) {
        std::string shown = TransformNumber(c.value, c.picture);
        EXPECT_EQ(rt::ParseNumber(shown).value(),
                  rt::Round(c.value, platform::PictureDecimals(c.picture)))
            << shown;
        EXPECT_EQ(shown.find(','), std::string::npos) << shown;
    }
    EXPECT_EQ(TransformNumber(12345678901234.0, "999,999,999.99"), "12345678901234.00");
}

// After "@", the letters are functions on the whole value: "!" upper-cases, letters with
// diacritics included. Without "@", "!" and "X" are character places: "!" upper-cases its
// character, "X" keeps it, other characters are literals, and a place with no character shows a
// blank. "abc" in "!XX-X" gives "Abc- ".
TEST(Picture, TextFunctions) {
    EXPECT_EQ(Transform(rt::Value("pera čačak"), "@!"), "PERA ČAČAK");
    EXPECT_EQ(Transform(rt::Value("ab12 "), "@N"), "ab12 ");
    EXPECT_EQ(Transform(rt::Value("ab12"), "@A"), "ab12");
    EXPECT_EQ(Transform(rt::Value("abc"), ""), "abc");
    EXPECT_EQ(Transform(rt::Value("abc"), "!XX-X"), "Abc- ");
    EXPECT_EQ(Transform(rt::Value(12.346), "999.99"), " 12.35");
    EXPECT_EQ(Transform(rt::Value(rt::Number(12.5, 3)), ""), "12.500");
    EXPECT_EQ(Transform(rt::Value(12.5), "@Z"), "12.5");  // functions without a template
}

// PictureKey returns the code to use, or 0 to refuse the key. @N takes digits only among
// characters, @A takes letters only, and @! upper-cases letters. @NA refuses both digits and
// letters. Of the command codes, 13 and 65571 pass, while @N refuses 31.
TEST(Picture, TypingUnderFunctions) {
    struct Case {
        int code;
        bool isChar;
        const char* picture;
        int result;
    } cases[] = {
        {'5', true, "@N", '5'},
        {'a', true, "@N", 0},
        {'-', true, "@N", 0},
        {' ', true, "@N", 0},
        {31, false, "@N", 0},
        {13, false, "@N", 13},
        {65571, false, "@N", 65571},
        {'5', true, "@A", 0},
        {352, true, "@A", 352},
        {'a', true, "@!", 'A'},
        {int(U'č'), true, "@!", int(U'Č')},
        {int(U'đ'), true, "@!", int(U'Đ')},
        {65573, false, "@!", 65573},
        {'a', true, "!", 'a'},  // no "@": no effect
        {'a', true, "@NA", 0},
        {'1', true, "@NA", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKey(c.code, c.isChar, c.picture), c.result) << c.picture << " " << c.code;
}
