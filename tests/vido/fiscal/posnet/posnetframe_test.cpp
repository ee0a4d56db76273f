// The escape frame as pure functions: building requests with their checksum, reading
// replies into fields, and the texts of the errors.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/posnet/posnetframe.h"

namespace {

namespace posnet = vido::posnet;
using posnet::Params;

// Gives upper-case byte pairs split by single blanks, so expected frames can be written as hex.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A frame is ESC 'P', the command, each field followed by a byte chosen by its type ('^' 1F, '*'
// 0A, '@' 09), two upper-case hex checksum digits, then ESC '\'. The checksum starts at FF and is
// XORed with each byte between 'P' and the checksum. For "*x": FF^2A=D5, D5^78=AD. For "#t|1^":
// FF^23^74^31^1F=86. Fields of other types ("#", "") are dropped whole.
TEST(PosNetFrame, Requests) {
    struct Case {
        const char* command;
        Params params;
        const char* hex;
    } cases[] = {
        {"*x", {}, "1B 50 2A 78 41 44 1B 5C"},
        {"#t", {{"1", "^"}}, "1B 50 23 74 31 1F 38 36 1B 5C"},
        {"#t", {{"1", "^"}, {"zz", "#"}, {"9", ""}}, "1B 50 23 74 31 1F 38 36 1B 5C"},
        {"#q", {{"2", "^"}, {"", "*"}}, "1B 50 23 71 32 1F 0A 38 41 1B 5C"},
        {"*e", {{"500", "@"}}, "1B 50 2A 65 35 30 30 09 38 43 1B 5C"},
        // A checksum below 16 keeps its leading zero; 0 itself is two zeros.
        {"\xF0\x0F", {}, "1B 50 F0 0F 30 30 1B 5C"},
        {"\xF0\x01", {}, "1B 50 F0 01 30 45 1B 5C"},
    };
    // The command is printed with a failure, since several cases share a hex layout.
    for (const Case& c : cases)
        EXPECT_EQ(Hex(posnet::MsgPack(c.command, c.params)), c.hex) << c.command;
}

// In a text field the three terminator bytes (0A, 09, 1F) and ESC each become a blank. A field's
// content can then neither end the field early nor form ESC '\' to end the frame, so dirty and
// clean must pack to the same bytes.
TEST(PosNetFrame, TextsCannotShiftFieldsOrEndTheFrame) {
    const Params dirty = {{"A\nB\tC\x1f"
                           "D\x1b\\E",
                           "*"},
                          {"250", "@"},
                          {"2", "^"}};
    const Params clean = {{"A B C D \\E", "*"}, {"250", "@"}, {"2", "^"}};
    EXPECT_EQ(posnet::MsgPack("*l", dirty), posnet::MsgPack("*l", clean));
    // Only texts are cleaned, and clean text goes out unchanged.
    EXPECT_EQ(posnet::MsgPack("*l", {{"Čaša 1,5 x", "*"}}).substr(4, 13), "Čaša 1,5 x\n");
}

// Number fields are checked against the device's widths. For '@', 99999999 and -9999999 pass but
// 100000000 and -10000000 do not. For '^', 999 and -99 pass but 1000 does not. Texts and other
// types are never reported, however long.
TEST(PosNetFrame, WidthsTheDeviceTakes) {
    struct Case {
        Params params;
        const char* oversized;
    } cases[] = {
        {{{"99999999", "@"}, {"-9999999", "@"}, {"999", "^"}, {"-99", "^"}}, nullptr},
        {{{"1", "^"}, {"100000000", "@"}}, "100000000"},
        {{{"-10000000", "@"}}, "-10000000"},
        {{{"1000", "^"}}, "1000"},
        {{{"a very long name indeed, longer than 8", "*"}, {"12345678", "x"}}, nullptr},
    };
    for (const Case& c : cases) {
        // Oversized points at the first field found too wide, or is null when all fit.
        const posnet::Param* wide = posnet::Oversized(c.params);
        // "-" stands for no oversized field on both sides, so null and a match compare as strings.
        EXPECT_EQ(wide ? wide->text.c_str() : "-", std::string(c.oversized ? c.oversized : "-"));
    }
}

// A reply is read with the same framing a request is packed with, so MsgPack can make one.
TEST(PosNetFrame, Replies) {
    const std::string reply = posnet::MsgPack(
        "$c", {{"9", "^"}, {" 3x", "^"}, {"Ime", "*"}, {"-1250", "@"}, {"", "@"}, {"ab", "^"}});
    auto fields = posnet::MsgUnPack(reply);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0].Double(), 9);
    // " 3x" reads as 3: the leading blank is skipped and the trailing letter ignored.
    EXPECT_EQ(fields[1].Double(), 3);
    EXPECT_EQ(fields[2].Text(), "Ime");
    EXPECT_EQ(fields[3].Double(), -1250);
    // An empty '@' field is still a number field, since the type comes from its terminator byte.
    EXPECT_TRUE(fields[4].IsNumber());
    // A '^' field with no digits reads as 0.
    EXPECT_EQ(fields[5].Double(), 0);
    EXPECT_TRUE(posnet::ChecksumOk(reply));
    EXPECT_EQ(posnet::FrameCommand(reply), "$c");

    // Characters after the last terminator are no field; short texts have none.
    EXPECT_EQ(posnet::MsgUnPack("\x1bP$dtail99\x1b\\").size(), 0u);
    // A frame with no terminator byte between command and checksum has no fields.
    EXPECT_TRUE(posnet::MsgUnPack("\x1bP$d\x1b\\").empty());
    EXPECT_TRUE(posnet::MsgUnPack("").empty());

    // The two characters before ESC '\' are the checksum digits. Lowering them changes the frame
    // only where they are letters, and such a frame must then fail. So the check compares
    // upper-case text.
    std::string lower = reply;
    lower[lower.size() - 4] = char(std::tolower(lower[lower.size() - 4]));
    lower[lower.size() - 3] = char(std::tolower(lower[lower.size() - 3]));
    // Expected results: a byte after the end, a frame too short to hold a checksum, and a wrong
    // checksum all fail. "FF" over an empty body passes, because nothing was XORed into it.
    struct Check {
        std::string reply;
        bool ok;
    } checks[] = {{reply, true}, {reply + "x", false},    {lower, lower == reply}, {"\x1bP", false},
                  {"", false},   {"\x1bPFF\x1b\\", true}, {"\x1bP00\x1b\\", false}};
    for (const Check& c : checks) EXPECT_EQ(posnet::ChecksumOk(c.reply), c.ok) << Hex(c.reply);
    // An empty command with no fields packs to the frame "\x1bPFF\x1b\\", which checks as good.
    EXPECT_TRUE(posnet::ChecksumOk(posnet::MsgPack("", {})));

    // Without the full ESC '\' ending there is no frame length yet.
    EXPECT_EQ(posnet::FrameLength("\x1bP*xAD\x1b"), std::string::npos);
    // The length runs up to and including ESC '\' (8 bytes here); the start of a next frame after
    // it is not counted.
    EXPECT_EQ(posnet::FrameLength("\x1bP*xAD\x1b\\\x1bP"), 8u);
    // Only "#z", "#w" and "#o" count as reports, and the letter case matters ("#Z" is not one).
    for (auto [cmd, report] : {std::pair{"#z", true}, std::pair{"#w", true}, std::pair{"#o", true},
                               std::pair{"#Z", false}, std::pair{"$t", false}})
        EXPECT_EQ(posnet::IsReportCommand(posnet::MsgPack(cmd, {})), report) << cmd;
}

// Several codes share one text (94 and 116, 32 and 156). Codes without a text, negative ones
// included, give the generic text.
TEST(PosNetFrame, ErrorTexts) {
    struct Case {
        long long code;
        const char* text;
    } cases[] = {{1, "Operacija nedozvoljena u fiskalnom modu"},
                 {7, "Operacija nije dozvoljena u nefiskalnom modu"},
                 {94, "Pogresan iznos poreza"},
                 {116, "Pogresan iznos poreza"},
                 {32, "Pogresan datum"},
                 {156, "Pogresan datum"},
                 {95, "promena poreskih stopa preko limita "},
                 {255, "Komanda neprepoznata ili trenutno van funkcije"},
                 {0, "Nepoznata greska"},
                 {16, "Nepoznata greska"},
                 {300, "Nepoznata greska"},
                 {-1, "Nepoznata greska"}};
    for (const Case& c : cases) EXPECT_EQ(posnet::ErrMsg(c.code), c.text) << c.code;
    int known = 0;
    // Counts every code in 0..299 with its own text; the total pins the table's size.
    for (int code = 0; code < 300; ++code) known += posnet::ErrMsg(code) != "Nepoznata greska";
    EXPECT_EQ(known, 73);

    // Transport errors have texts of their own; 51 falls to the generic one, spelled here with
    // "š".
    struct Transport {
        int error;
        const char* text;
    } transport[] = {{11, "COM port je već otvoren."},
                     {12, "COM port se nemože otvoriti."},
                     {13, "COM port se nemože inicirati."},
                     {21, "COM port nije otvoren."},
                     {22, "COM port se nemože zatvoriti."},
                     {31, "Uređaj se ne odaziva."},
                     {41, "Čeksum primljene poruke nije ispravan."},
                     {51, "Nepoznata greška"}};
    for (const Transport& t : transport)
        EXPECT_EQ(posnet::TransportErrorText(t.error), t.text) << t.error;
    // The device error text joins command, code and description on three CRLF-separated lines, the
    // labels padded to one width.
    EXPECT_EQ(posnet::DeviceErrorText("#t", "7", "x"),
              "Komanda    :#t\r\nKod greske :7\r\nOpis greske:x");
}

}  // namespace
