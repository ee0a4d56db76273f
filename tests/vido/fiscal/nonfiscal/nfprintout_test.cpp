// The printout text alone: layout, pictures, centring, the total and what a name may hold.
#include <gtest/gtest.h>

#include "runtime/text.h"
#include "vido/fiscal/nonfiscal/nfprintout.h"

namespace {

using vido::NfLine;

// A fixed date keeps the "Datum:" row byte-stable; the printout shows it back as 13.12.2026.
const rt::Date kDate = rt::Date::Parse("13.12.2026");

// Builds an NfLine from plain numbers. The quantity carries 3 decimals and price and amount carry
// 2, as the pictures "2.000x" and "150.00" show them.
NfLine Line(long rbr, const std::string& naziv, double kol, double cena, double iznos) {
    return {rbr, rt::Value(naziv), rt::Value::Num(kol, 3), rt::Value::Num(cena, 2),
            rt::Value::Num(iznos, 2)};
}

// Joins the expected pieces with nothing between them. Pieces without CR LF therefore run on into
// the next: Datum, Vreme and the dashes form one 90-column line.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
}

TEST(NfPrintout, TwoLinesByteForByte) {
    // The first name is cut after 27 characters to fit the 30 columns behind " 1 ". The second
    // name's trailing blanks are padded back out to the full width.
    const std::string text =
        vido::NfPrintout("003255000101",
                         {Line(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 2, 150, 300),
                          Line(2, "Šljiva = domaća                         ", 0.5, 1234.5, 617.25)},
                         kDate, "08:15:30");
    const std::string expected = Lines({
        "      P R E D R A C U N       \r\n",
        "        003-255-000101        \r\n",
        "------------------------------\r\n",
        "Datum: 13.12.2026             ",
        "Vreme: 08:15:30               ",
        "------------------------------\r\n",
        " 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0\r\n",
        "    2.000x   150.00=    300.00\r\n",
        "\r\n",
        " 2 Šljiva = domaća            \r\n",
        "    0.500x 1,234.50=    617.25\r\n",
        "\r\n",
        "------------------------------\r\n",
        "SVEGA:                  917.25\r\n",
        "\r\n",
        "   * nefiskalni dokument *    \r\n",
    });
    EXPECT_EQ(text, expected);
    // Sixteen pieces, two of them without CR LF, give 14 breaks.
    std::size_t breaks = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++breaks;
    EXPECT_EQ(breaks, 14u);
    // Each line, measured with rt::Len, is a multiple of 30: the header line is 90. The empty
    // strings that follow each trailing CR LF are 0.
    for (const std::string& line : rt::Split(text, "\r\n"))
        EXPECT_EQ(rt::Len(line) % 30, 0u) << line;
}

TEST(NfPrintout, EmptyDocumentHasHeaderTotalAndClosingLine) {
    // With no lines, the two dash rows stand next to each other and the total reads 0.00.
    EXPECT_EQ(vido::NfPrintout("003255000007", {}, kDate, "23:59:59"),
              Lines({
                  "      P R E D R A C U N       \r\n",
                  "        003-255-000007        \r\n",
                  "------------------------------\r\n",
                  "Datum: 13.12.2026             ",
                  "Vreme: 23:59:59               ",
                  "------------------------------\r\n",
                  "------------------------------\r\n",
                  "SVEGA:                    0.00\r\n",
                  "\r\n",
                  "   * nefiskalni dokument *    \r\n",
              }));
}

// The lines of one document line under its pictures.
TEST(NfPrintout, DocumentLinePictures) {
    struct Case {
        NfLine line;
        std::string first, second;
    } cases[] = {
        // thousands separators only between digits
        {Line(7, "A", 1, 99999.99, 999999.99), " 7 A", "    1.000x99,999.99=999,999.99"},
        {Line(99, "B", -2, 0.05, -0.1), "99 B", "   -2.000x     0.05=     -0.10"},
        // wider than the picture: every digit kept
        {Line(100, "C", 1000, 100000, 1234567.891), "100 C", "  1000.000x100000.00=1234567.89"},
        // a missing article reads as an empty name (and NULL numbers as 0)
        {{rt::Value(3), rt::Value(""), rt::Value(0), rt::Value(0), rt::Value(0)},
         " 3 ",
         "    0.000x     0.00=      0.00"},
    };
    // After splitting, index 0 is the title, 1 the number, 2 dashes and 3 the date line. The first
    // document line is therefore at 4 and its amounts at 5; the size check guards that indexing.
    for (const Case& c : cases) {
        const std::string text = vido::NfPrintout("003255000101", {c.line}, kDate, "08:00:00");
        const auto lines = rt::Split(text, "\r\n");
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[4], c.first);
        EXPECT_EQ(lines[5], c.second);
    }
}

TEST(NfPrintout, TotalIsTheSumOfTheAmountsToThePara) {
    std::vector<NfLine> lines;
    // Ten amounts of 0.10 must add to exactly 1.00, to the para. The large amount brings the total
    // to 123,456,790.99.
    for (int i = 1; i <= 10; ++i) lines.push_back(Line(i, "X", 1, 0.1, 0.1));
    lines.push_back(Line(11, "Y", 1, 123456789.99, 123456789.99));
    const auto out = rt::Split(vido::NfPrintout("003255000101", lines, kDate, "08:00:00"), "\r\n");
    // Counted from the end: the empty string after the last CR LF, the closing line, the blank
    // line, then SVEGA.
    EXPECT_EQ(out[out.size() - 4], "SVEGA:          123,456,790.99");
}

// Names go to printers that act on escape sequences: no control character gets through.
TEST(NfPrintout, ControlCharactersInANameBecomeBlanks) {
    struct Case {
        std::string name, printed;
    } cases[] = {
        {"KAFA\x1B"
         "i\x1DV0 X",
         "KAFA i V0 X"},
        {std::string("A\0B", 3), "A B"},
        {"TAB\tCR\rLF\nDEL\x7F", "TAB CR LF DEL "},
        {"Čaj šipak", "Čaj šipak"},
    };
    for (const Case& c : cases) {
        // Each control byte (ESC, GS, NUL, tab, CR, LF, DEL) becomes one blank. Letters such as Č
        // and š pass unchanged.
        EXPECT_EQ(vido::NfBlankControls(c.name), c.printed);
        const auto lines = rt::Split(
            vido::NfPrintout("003255000101", {Line(1, c.name, 1, 1, 1)}, kDate, "08:00:00"),
            "\r\n");
        // The cleaned name is cut to 27 characters like any other name.
        EXPECT_EQ(lines[4], " 1 " + rt::Left(c.printed, 27));
    }
}

}  // namespace
