// The HCP clock, option, header, display, drawer and paper commands against the simulated
// printer behind a pseudo-terminal: the parameters as the printer parsed them, the values
// read back, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/fiscal/hcp/hcp_fixture.h"

namespace {

using namespace std::string_literals;
using vido::hcp::HeaderLine;
using HcpCommandTest = vt::HcpPrinterTest;

// One header line: style byte, the centred field as given, blanks after it.
std::string HeaderRow(int style, const std::string& field, std::size_t blanks = 10) {
    // With the default of 10 blanks and a 32-character field, the row is 1 + 32 + 10 = 43 bytes.
    // This matches the 43-byte slices below, and 11 rows make the 473-byte header.
    return char(style) + field + std::string(blanks, ' ');
}
// For example, "ABC" in a 32-wide field is Centred("ABC", 14, 15): the odd leftover blank goes on
// the right.
std::string Centred(const std::string& text, std::size_t left, std::size_t right) {
    return std::string(left, ' ') + text + std::string(right, ' ');
}
// Style 255 with 32 blanks and 10 more, the row the device gets for a line with no text.
const std::string kEmptyRow = HeaderRow(255, std::string(32, ' '));
std::string EmptyRows(int n) {
    std::string rows;
    for (int i = 0; i < n; ++i) rows += kEmptyRow;
    return rows;
}

// The device clock counts milliseconds from 2000-01-01. The hour read back is shifted by one hour
// when today is in January and by two in July or June. The third case shows the day count (9000
// days) and that the milliseconds are dropped. The fourth shows 22:30 plus two hours rolling into
// 2000-01-02 at 00:30.
TEST_F(HcpCommandTest, ClockReadsTheDeviceTime) {
    struct Case {
        unsigned long long ms;
        rt::Date today;
        rt::Date date;
        const char* time;
    } cases[] = {
        {0, rt::Date::FromYmd(2026, 1, 15), rt::Date::FromYmd(2000, 1, 1), "01:00:00"},
        {0, rt::Date::FromYmd(2026, 7, 1), rt::Date::FromYmd(2000, 1, 1), "02:00:00"},
        {9000ULL * 86400000 + (12 * 3600 + 45 * 60 + 30) * 1000ULL + 999,
         rt::Date::FromYmd(2026, 12, 1), rt::Date::FromYmd(2000, 1, 1) + 9000, "13:45:30"},
        {22 * 3600 * 1000ULL + 1800000, rt::Date::FromYmd(2026, 6, 1),
         rt::Date::FromYmd(2000, 1, 2), "00:30:00"},
    };
    for (const auto& c : cases) {
        printer->SetClock(c.ms);
        fp.SetToday([&] { return c.today; });
        auto [date, time] = fp.GetClk();
        EXPECT_EQ(date, c.date) << c.ms;
        EXPECT_EQ(time, c.time) << c.ms;
    }
    // Four reads, four identical request frames for command 02, each followed by a 06 byte.
    EXPECT_EQ(DriverSent(),
              "02 01 02 00 03 / 06 / 02 01 02 00 03 / 06 / 02 01 02 00 03 / 06 / 02 01 02 00 03 / "
              "06");

    // With a silent device the date comes back empty, the time as the "__:__:__" placeholder, and
    // one box with transport code 31 is raised.
    sim.SetFaults({.silent = true});
    auto [date, time] = fp.GetClk();
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(time, "__:__:__");
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:02] | (31) Uredjaj se ne odaziva");
}

TEST_F(HcpCommandTest, OptionsAreReadSplitAndWrittenBack) {
    // Options go out little-endian: 11 as 0B 00 00 00, 22 as 16 00 00 00, then the 32-bit option
    // word.
    printer->SetOptions(11, 22, 0x5A5A5A5A);
    auto record = fp.GetOpt();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->first, 11u);
    EXPECT_EQ(record->second, 22u);
    EXPECT_EQ(record->options, vido::hcp::SplitOptions(0x5A5A5A5A));
    EXPECT_EQ(record->options[0], 2);   // bits 0-2 of ...5A: 010
    EXPECT_EQ(record->options[6], 10);  // bits 12-15 of ...5A5A: 0101 read from bit 12 up

    // A first or second value of 0 keeps the device's value, while 3 replaces 0B and 9 replaces
    // 16. Option 7 sits in bits 12-15 with bit 12 holding the value's highest bit: 1 is written as
    // nibble 8 (5A becomes 8A), and 8 as nibble 1 (1A). For a repeated option only the first pair
    // counts, and option 99 changes nothing.
    struct Case {
        const char* name;
        unsigned long long first, second;
        std::vector<std::pair<int, long long>> pairs;
        std::string written;
    } cases[] = {
        {"unchanged", 0, 0, {}, "0B 00 00 00 16 00 00 00 5A 5A 5A 5A"},
        {"option4", 0, 0, {{4, 1}}, "0B 00 00 00 16 00 00 00 5A 5A 5A 5A"},
        {"option4Off", 0, 0, {{4, 0}}, "0B 00 00 00 16 00 00 00 5A 58 5A 5A"},
        {"firstPairWins", 3, 0, {{7, 1}, {7, 8}, {99, 1}}, "03 00 00 00 16 00 00 00 5A 8A 5A 5A"},
        {"option7Is8", 0, 9, {{7, 8}}, "0B 00 00 00 09 00 00 00 5A 1A 5A 5A"},
        {"tooWideLaterPairIgnored",
         0,
         0,
         {{11, 1}, {11, 500}},
         "0B 00 00 00 16 00 00 00 5A 5A 5A 80"},
    };
    for (const auto& c : cases) {
        printer->SetOptions(11, 22, 0x5A5A5A5A);
        EXPECT_TRUE(fp.SetOpt(c.first, c.second, c.pairs)) << c.name;
        EXPECT_EQ(vt::Hex(printer->Options()), c.written) << c.name;
    }
    EXPECT_EQ(Boxes(), "");
}

TEST_F(HcpCommandTest, OptionsAreNotWrittenWhenTheReadFailsOrAValueIsTooWide) {
    // A value too wide for its option (8 in option 1's three bits) or a negative one fails before
    // anything is sent, and raises no box.
    EXPECT_FALSE(fp.SetOpt(0, 0, {{1, 8}}));
    EXPECT_FALSE(fp.SetOpt(0, 0, {{4, -1}}));
    EXPECT_EQ(DriverSent(), "");
    EXPECT_EQ(Boxes(), "");

    sim.SetFaults({.silent = true});
    // When the read fails, the write command 6E is never sent; the box names command 6F.
    EXPECT_FALSE(fp.SetOpt(1, 2, {{4, 1}}));
    EXPECT_TRUE(Sent(0x6E).empty());
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:6F] | (31) Uredjaj se ne odaziva");
}

// The header record is always 11 rows of 43 bytes. Style words are matched regardless of case:
// bold gives 63, normal 127, italic or empty 255. Text is trimmed and centred in 32 columns. Text
// longer than 32 is cut to 32 without centring, and the caller's vector is padded to 11 entries.
TEST_F(HcpCommandTest, HeaderRecordOfElevenLines) {
    const std::string long40 = "0123456789012345678901234567890123456789";
    struct Case {
        const char* name;
        std::vector<HeaderLine> lines;
        std::string first;
        std::string second;
    } cases[] = {
        {"none", {}, kEmptyRow, kEmptyRow},
        {"bold", {{"ABC", "Bold"}}, HeaderRow(63, Centred("ABC", 14, 15)), kEmptyRow},
        {"trimmed",
         {{"  Pera  ", "normal"}, {"x", "italic"}},
         HeaderRow(127, Centred("Pera", 14, 14)),
         HeaderRow(255, Centred("x", 15, 16))},
        {"cut", {{long40, "NORMAL"}}, HeaderRow(127, long40.substr(0, 32)), kEmptyRow},
        {"emptyWord", {{"Dan", "EMPTY"}}, HeaderRow(255, Centred("Dan", 14, 15)), kEmptyRow},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(fp.SetAdv(c.lines)) << c.name;
        const std::string header = printer->Header();
        ASSERT_EQ(header.size(), 473u) << c.name;
        EXPECT_EQ(header.substr(0, 43), c.first) << c.name;
        EXPECT_EQ(header.substr(43, 43), c.second) << c.name;
        EXPECT_EQ(header.substr(86), EmptyRows(9)) << c.name;
        EXPECT_EQ(c.lines.size(), 11u) << c.name;  // the caller's list filled up
    }
    std::vector<HeaderLine> two{{"Pera Peric", "normal"}, {"001.255.000001", "normal"}};
    EXPECT_TRUE(fp.SetAdv(two));
    ASSERT_EQ(two.size(), 11u);
    EXPECT_EQ(two[1].text, "001.255.000001");
    EXPECT_EQ(two[2].text, "");
    EXPECT_EQ(two[10].style, "empty");

    // With no lines at all, eleven empty rows are written.
    EXPECT_TRUE(fp.SetAdv());
    EXPECT_EQ(printer->Header(), EmptyRows(11));
    // One parameter in a long frame: 03, length 473 + 1 (DA 01), 16.
    EXPECT_EQ(vt::Hex(sim.Requests().back().substr(0, 5)), "03 DA 01 16 FF");
}

TEST_F(HcpCommandTest, HeaderLinesAfterTheEleventhAreNotSent) {
    std::vector<HeaderLine> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back({"L" + std::to_string(i), "normal"});
    EXPECT_TRUE(fp.SetAdv(twelve));
    // A list longer than eleven is not trimmed; only its first eleven lines reach the device.
    EXPECT_EQ(twelve.size(), 12u);
    const std::string header = printer->Header();
    ASSERT_EQ(header.size(), 473u);
    // The eleventh row starts at 10 × 43 = 430.
    EXPECT_EQ(header.substr(430), HeaderRow(127, Centred("L11", 14, 15)));
    EXPECT_EQ(header.find("L12"), std::string::npos);
}

// This model centres in a 20-wide field and pads each row with 22 blanks instead of 10, so every
// row is still 43 bytes. For example, "ABC" gets 8 blanks on the left and 9 on the right.
TEST_F(HcpCommandTest, NarrowModelCentresTheHeaderInTwenty) {
    vt::HcpSecunda secunda;
    OpenOther(secunda);
    const std::string long40 = "0123456789012345678901234567890123456789";
    std::vector<HeaderLine> lines{{long40, "bold"}, {" ABC ", "normal"}};
    EXPECT_TRUE(secunda.SetAdv(lines));
    const std::string header = printer->Header();
    ASSERT_EQ(header.size(), 473u);
    EXPECT_EQ(header.substr(0, 43), HeaderRow(63, long40.substr(0, 20), 22));
    EXPECT_EQ(header.substr(43, 43), HeaderRow(127, Centred("ABC", 8, 9), 22));
    EXPECT_EQ(header.substr(86, 43), HeaderRow(255, std::string(20, ' '), 22));
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_TRUE(secunda.SetAdv());
    secunda.Close();
}

// Each display line is padded or cut to 20 characters, and the CpCyr flag does not change what the
// display gets.
TEST_F(HcpCommandTest, DisplayAlwaysInLatinLetters) {
    struct Case {
        bool cyr;
        std::string line1, line2;
        std::string first, second;
    } cases[] = {
        {true, "Dan", "", "Dan" + std::string(17, ' '), std::string(20, ' ')},
        {false, "Dobar dan", "Ukupno 123.45", "Dobar dan" + std::string(11, ' '),
         "Ukupno 123.45" + std::string(7, ' ')},
        {false, std::string(25, 'X'), "", std::string(20, 'X'), std::string(20, ' ')},
    };
    for (const auto& c : cases) {
        fp.CpCyr = c.cyr;
        EXPECT_TRUE(fp.DspOut(c.line1, c.line2)) << c.line1;
        EXPECT_EQ(printer->Display().first, c.first) << c.line1;
        EXPECT_EQ(printer->Display().second, c.second) << c.line1;
    }
    // The receipts of the Cyrillic driver would not read "Dan" so.
    fp.CpCyr = true;
    EXPECT_NE(fp.FormatTxt("Dan", "CP_852", "CP_FPR_CYR"), "Dan");
    // Length 0x29 = 41, the two 20-character lines plus the command byte, sent as a long frame
    // with command 21.
    EXPECT_EQ(vt::Hex(sim.Requests().back().substr(0, 4)), "03 29 00 21");  // two of 20, long
}

TEST_F(HcpCommandTest, PaperFeedsOneRequestEach) {
    struct Case {
        int lines;
        int feeds;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) {
        const int before = printer->Feeds();
        fp.LineFeed(c.lines);
        EXPECT_EQ(printer->Feeds() - before, c.feeds) << c.lines;
    }
    // The call with no argument feeds one line, bringing the total to 3 + 1 + 1 = 5.
    fp.LineFeed();
    EXPECT_EQ(printer->Feeds(), 5);
    EXPECT_EQ(DriverSent(),
              "02 01 1C 00 1D / 06 / 02 01 1C 00 1D / 06 / 02 01 1C 00 1D / 06 / "
              "02 01 1C 00 1D / 06 / 02 01 1C 00 1D / 06");

    // A feed that fails does not stop the next ones.
    sim.SetFaults({.refuse = 3});
    // Of the two feeds asked for, one reaches the printer and one raises a box with code 32; the
    // failure does not end the loop.
    fp.LineFeed(2);
    EXPECT_EQ(printer->Feeds(), 6);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:1C] | (32) Poslata poruka ka FP-u nije ispravna");
}

// The drawer opens with one command 24 request. Summer-time switching is refused for both words
// without sending anything, and each call raises its own "Paznja" box.
TEST_F(HcpCommandTest, DrawerAndSummerTime) {
    EXPECT_TRUE(fp.OpnDrw());
    EXPECT_EQ(printer->DrawerOpened(), 1);
    EXPECT_EQ(DriverSent(), "02 01 24 00 25 / 06");

    EXPECT_FALSE(fp.DstSet("summer"));
    EXPECT_FALSE(fp.DstSet("winter"));
    EXPECT_EQ(DriverSent(), "");
    EXPECT_EQ(Boxes(),
              "Paznja | Opcija nije podrzana od strane FP-a ! || "
              "Paznja | Opcija nije podrzana od strane FP-a !");
}

}  // namespace
