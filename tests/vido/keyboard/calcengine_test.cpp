// The calculator's arithmetic and number texts without any window: keys in, display,
// tape, entry and the value F12 hands over out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "vido/keyboard/calcengine.h"
#include "vido/keyboard/calcpicture.h"

namespace {

using vido::CalcEngine;

// One run of keys: the engine, every tape line it has given so far and the outcome of the latest
// key. Press takes it by value, so a test can continue from an earlier run or branch off a copy,
// as the F12 check does.
struct Pressed {
    CalcEngine calc;
    std::vector<std::string> tape;
    CalcEngine::Outcome last = CalcEngine::Outcome::None;
};

// "=" Enter, "<" Backspace, "#" Del, "!" F12, "~" F1 (no row); everything else a character.
Pressed Press(const std::string& keys, Pressed r = {}) {
    // Each character becomes one Key call; the comma expressions in the cases set the platform
    // code and mark it as no character, so only unlisted characters reach the engine as characters
    // with their own code.
    for (char c : keys) {
        int code = c;
        bool isChar = true;
        switch (c) {
            case '=': code = platform::K_ENTER, isChar = false; break;
            case '<': code = platform::K_BS, isChar = false; break;
            case '#': code = platform::K_DEL, isChar = false; break;
            case '!': code = platform::K_F12, isChar = false; break;
            case '~': code = platform::K_F1, isChar = false; break;
            default: break;
        }
        r.last = r.calc.Key(code, isChar);
        // The expected tapes never repeat an earlier key's lines, so TapeLines holds only what the
        // latest key produced; collecting after every key builds the whole tape in order.
        for (const std::string& line : r.calc.TapeLines()) r.tape.push_back(line);
    }
    return r;
}

// A new engine has no total, no entry and 'Z' as its pending operator, the same value the rows
// show after equals, and a 14-character picture for two decimals.
TEST(CalcEngine, StartsEmptyWithTwoDecimals) {
    CalcEngine c;
    EXPECT_EQ(c.Total(), 0);
    EXPECT_EQ(c.Entry(), "");
    EXPECT_EQ(c.Pending(), 'Z');
    EXPECT_EQ(c.Decimals(), 2);
    EXPECT_EQ(c.Picture(), "999,999,999.99");
    EXPECT_EQ(c.Display(), "");
}

TEST(CalcEngine, KeysToDisplayTapeEntryAndHandedValue) {
    struct Row {
        const char* name;
        std::string keys;
        std::string display;
        std::vector<std::string> tape;
        std::string entry;
        double total;
        char pending;
        double handed;  // the entry's value, what F12 writes
    };
    // Numbers are right-aligned to 14 characters: "15.00" takes 5, so 9 blanks lead. Each tape
    // line adds one character, the operator, a blank for the second operand or = for the result,
    // and a line of one blank follows each equals. For "12+3=": + writes 12.00+, and = writes 3.00
    // with its blank, 15.00= and the blank line.
    const std::string b9(9, ' ');
    const Row rows[] = {
        {"worked example",
         "12+3=",
         b9 + "15.00",
         {b9 + "12.00+", b9 + " 3.00 ", b9 + "15.00=", " "},
         b9 + "15.00",
         15,
         'Z',
         15},
        {"right after an operator", "12+", "", {b9 + "12.00+"}, "", 12, '+', 0},
        {"the second operand, not the total", "5+3", "3", {b9 + " 5.00+"}, "3", 5, '+', 3},
        {"two operators: * then / with 0",
         "5*/",
         "",
         {b9 + " 5.00*", b9 + " 0.00/"},
         "",
         0,
         '/',
         0},
        {"two operators: + then - with 0",
         "5+-",
         "",
         {b9 + " 5.00+", b9 + " 0.00-"},
         "",
         5,
         '-',
         0},
        {"equals twice repeats its lines",
         "12+3==",
         b9 + "15.00",
         {b9 + "12.00+", b9 + " 3.00 ", b9 + "15.00=", " ", b9 + "15.00 ", b9 + "15.00=", " "},
         b9 + "15.00",
         15,
         'Z',
         15},
        {"equals without an operator",
         "7=",
         b9 + " 7.00",
         {b9 + " 7.00 ", b9 + " 7.00=", " "},
         b9 + " 7.00",
         7,
         'Z',
         7},
        {"a digit after equals goes on the result",
         "12+3=3",
         b9 + "15.003",
         {},
         b9 + "15.003",
         15,
         'Z',
         15.003},
        {"C clears only the entry", "5+3C4=", b9 + " 9.00", {}, b9 + " 9.00", 9, 'Z', 9},
        {"c and Del clear as C", "5+3c#4=", b9 + " 9.00", {}, b9 + " 9.00", 9, 'Z', 9},
        {"a second point is ignored", "1.2.3", "1.23", {}, "1.23", 0, 'Z', 1.23},
        {"the comma adds a point", "1,5", "1.5", {}, "1.5", 0, 'Z', 1.5},
        {"comma after a point", "1.5,", "1.5", {}, "1.5", 0, 'Z', 1.5},
        {"Backspace drops the last", "123<", "12", {}, "12", 0, 'Z', 12},
        {"Backspace on empty", "<<", "", {}, "", 0, 'Z', 0},
        {"only a point reads 0", ".", ".", {}, ".", 0, 'Z', 0},
        {"subtract from nothing",
         "-5=",
         b9 + "-5.00",
         {b9 + " 0.00-", b9 + " 5.00 ", b9 + "-5.00=", " "},
         b9 + "-5.00",
         -5,
         'Z',
         -5},
        {"division by zero", "5/0=", b9 + " 0.00", {}, b9 + " 0.00", 0, 'Z', 0},
        {"zero divided", "0/5=", b9 + " 0.00", {}, b9 + " 0.00", 0, 'Z', 0},
        {"strictly left to right", "2+3*4=", b9 + "20.00", {}, b9 + "20.00", 20, 'Z', 20},
        {"division", "10/4=", b9 + " 2.50", {}, b9 + " 2.50", 2.5, 'Z', 2.5},
        {"a key of no row", "12~", "12", {}, "12", 0, 'Z', 12},
        {"one D", "12d", "decimala-3", {}, "12", 0, 'Z', 12},
        {"result rounded to the decimals",
         "2/3=",
         b9 + " 0.67",
         {},
         b9 + " 0.67",
         2.0 / 3,
         'Z',
         0.67},
        {"the next operation starts from the rounded result",
         "2/3=*3=",
         b9 + " 2.01",
         {},
         b9 + " 2.01",
         2.01,
         'Z',
         2.01},
    };
    for (const Row& row : rows) {
        Pressed r = Press(row.keys);
        EXPECT_EQ(r.calc.Display(), row.display) << row.name;
        // Rows that leave the tape empty while using an operator or equals state no tape, so it is
        // checked only when given or when no key could have written one.
        if (!row.tape.empty() || row.keys.find_first_of("+-*/=") == std::string::npos) {
            EXPECT_EQ(r.tape, row.tape) << row.name;
        }
        EXPECT_EQ(r.calc.Entry(), row.entry) << row.name;
        EXPECT_DOUBLE_EQ(r.calc.Total(), row.total) << row.name;
        EXPECT_EQ(r.calc.Pending(), row.pending) << row.name;
        // EntryValue reads the entry text; after equals the entry is the formatted result, so
        // typing 3 onto "15.00" reads as 15.003.
        EXPECT_DOUBLE_EQ(r.calc.EntryValue(), row.handed) << row.name;
        // F12 on a copy of the state must report Finish and leave the entry as it was, in every
        // row.
        Pressed ended = Press("!", r);
        EXPECT_EQ(ended.last, CalcEngine::Outcome::Finish) << row.name;
        EXPECT_EQ(ended.calc.Entry(), row.entry) << row.name << ": F12 changes nothing";
    }
}

TEST(CalcEngine, DecimalsCycleAndChangeOnlyWhatComesAfter) {
    // 1.23456 becomes the total when + is pressed, while the engine is still at two decimals.
    Pressed r = Press("1.23456+");
    const std::vector<std::string> shown = {"decimala-3", "decimala-4", "decimala-0", "decimala-1",
                                            "decimala-2"};
    const int decimals[] = {3, 4, 0, 1, 2};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Each D steps 2, 3, 4, 0, 1 and back to 2, shows its name in the display and writes no
        // tape.
        r = Press("D", r);
        EXPECT_EQ(r.calc.Display(), shown[i]);
        EXPECT_EQ(r.calc.Decimals(), decimals[i]);
        EXPECT_EQ(r.calc.Picture(), vido::CalcPicture(decimals[i]));
        EXPECT_TRUE(r.calc.TapeLines().empty());
    }
    r = Press("DD1=", r);  // 4 decimals
    // The first line was written at two decimals and keeps them; later lines use four. The total
    // kept 1.23456, so 1.23456 + 1 gives 2.23456, shown as 2.2346 rather than 2.2300.
    EXPECT_EQ(r.tape, (std::vector<std::string>{"          1.23+", "        1.0000 ",
                                                "        2.2346=", " "}));
    EXPECT_EQ(r.calc.Entry(), "        2.2346");
}

TEST(CalcEngine, NoDecimalsRoundTheTapeAndTheResult) {
    Pressed r = Press("DDD");  // 2 -> 3 -> 4 -> 0
    ASSERT_EQ(r.calc.Decimals(), 0);
    r = Press("2.4+1=", r);
    const std::string b13(13, ' ');
    // With no decimals 13 blanks pad a one-digit number to 14; 2.4 shows as 2, and 2.4 + 1 = 3.4
    // shows as 3.
    EXPECT_EQ(r.tape, (std::vector<std::string>{b13 + "2+", b13 + "1 ", b13 + "3=", " "}));
    EXPECT_EQ(r.calc.Display(), b13 + "3");
    EXPECT_EQ(r.calc.Entry(), b13 + "3");
    r = Press("+1=", r);  // the full value was 3.4; the entry holds the rounded 3
    // 3 + 1 = 4, not 4.4, so the rounded entry was the operand taken.
    EXPECT_DOUBLE_EQ(r.calc.Total(), 4);
}

TEST(CalcEngine, CharacterKeysOnlyMatchAsCharacters) {
    // Ctrl+D (4), a special code equal to 'C' + 65536, and digit-valued special codes.
    for (int code :
         {4, 'D' + platform::K_SPECIAL, 'c' + platform::K_SPECIAL, int('5'), int('+'), 13}) {
        // Passed as no character, none of these codes matches the 'D', 'c', '5' or '+' keys; only
        // 13 acts.
        CalcEngine c;
        EXPECT_EQ(c.Key(code, false),
                  code == 13 ? CalcEngine::Outcome::Acted : CalcEngine::Outcome::None)
            << code;
    }
    // The other way round: codes of special keys sent as characters are ignored too.
    CalcEngine c;
    EXPECT_EQ(c.Key(platform::K_F12, true), CalcEngine::Outcome::None);  // a character 65659
    EXPECT_EQ(c.Key(platform::K_ENTER, true), CalcEngine::Outcome::None);
}

TEST(CalcEngine, EntryReading) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {
        {"", 0},           {".", 0},           {"   ", 0},     {"12", 12},
        {"  -5.50", -5.5}, {"15.003", 15.003}, {"1.2x3", 1.2}, {"-", 0},
        {"   1,234", 1},   {".5", 0.5},
    };
    // ReadEntry skips leading blanks and reads the longest number it can: "1.2x3" stops at x and "
    // 1,234" at the comma; texts with no digit, such as "." or "-", read 0.
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(CalcEngine::ReadEntry(r.text), r.value) << r.text;
}

// Each decimals value 0 to 4 has its own 14-character picture; CalcFormat groups thousands by
// commas as far as the picture allows.
TEST(CalcPicture, FiveFourteenCharacterPictures) {
    struct Row {
        int decimals;
        const char* picture;
        double v;
        const char* text;
    };
    const Row rows[] = {
        // 0 decimals
        {0, "99,999,999,999", 12, "            12"},
        {0, "99,999,999,999", 1234567.5, "     1,234,568"},
        {0, "99,999,999,999", -1234.4, "        -1,234"},
        {0, "99,999,999,999", 0.5, "             1"},
        {0, "99,999,999,999", 99999999999, "99,999,999,999"},
        {0, "99,999,999,999", 123456789012, "123456789012"},
        // 1 decimal: four nines before the first comma
        {1, "9999,999,999.9", 12, "          12.0"},
        {1, "9999,999,999.9", 1234567.5, "   1,234,567.5"},
        {1, "9999,999,999.9", 1234567890.1, "1234,567,890.1"},
        {1, "9999,999,999.9", -0.25, "          -0.3"},
        {1, "9999,999,999.9", 12345678901.0, "12345678901.0"},
        // 2 decimals
        {2, "999,999,999.99", 12, "         12.00"},
        {2, "999,999,999.99", 1234567.5, "  1,234,567.50"},
        {2, "999,999,999.99", -1234567.5, " -1,234,567.50"},
        {2, "999,999,999.99", -12, "        -12.00"},
        {2, "999,999,999.99", 2.675, "          2.68"},
        {2, "999,999,999.99", 0, "          0.00"},
        {2, "999,999,999.99", -0.001, "          0.00"},
        {2, "999,999,999.99", 999999999.994, "999,999,999.99"},
        {2, "999,999,999.99", 999999999.995, "1000000000.00"},
        {2, "999,999,999.99", -999999999.99, "-999999999.99"},
        // 3 decimals
        {3, "99,999,999.999", 12, "        12.000"},
        {3, "99,999,999.999", 1234567.5, " 1,234,567.500"},
        {3, "99,999,999.999", -1.0005, "        -1.001"},
        // 4 decimals
        {4, "9,999,999.9999", 12, "       12.0000"},
        {4, "9,999,999.9999", 1234567.5, "1,234,567.5000"},
        {4, "9,999,999.9999", -123.45678, "     -123.4568"},
        {4, "9,999,999.9999", 12345678, "12345678.0000"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(vido::CalcPicture(r.decimals), r.picture);
        EXPECT_EQ(std::string(r.picture).size(), 14u);
        // The rows show the rules: halves round away from zero (2.675 to 2.68, -0.25 to -0.3, 0.5
        // to 1); a value that rounds to zero loses its sign; a value too wide for the picture with
        // its sign, such as 999999999.995 becoming 1000000000.00, or -999999999.99, is printed
        // without commas and may be shorter or longer than 14 characters.
        EXPECT_EQ(vido::CalcFormat(r.v, r.decimals), r.text) << r.decimals << " " << r.v;
    }
}

// CalcResultText never groups thousands: it right-aligns to 14 characters and lets longer numbers
// run past them, as 123456789012.50 does with 15. Its two-decimal texts equal the entries in the
// engine rows, such as nine blanks and 15.00.
TEST(CalcPicture, ResultTextKeepsItsDigits) {
    struct Row {
        double v;
        int decimals;
        const char* text;
    } rows[] = {
        {15, 2, "         15.00"},
        {1234567.5, 2, "    1234567.50"},
        {-5, 2, "         -5.00"},
        {3.4, 0, "             3"},
        {2.675, 2, "          2.68"},
        {-0.001, 2, "          0.00"},
        {123456789012.5, 2, "123456789012.50"},
        {1.5, 4, "        1.5000"},
    };
    for (const Row& r : rows) EXPECT_EQ(vido::CalcResultText(r.v, r.decimals), r.text) << r.v;
}

}  // namespace
