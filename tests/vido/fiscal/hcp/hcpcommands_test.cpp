// The data of the HCP device commands without I/O: the options word, header lines,
// non-fiscal lines, the narrow model's sale-line split and the article records of a reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hcplink.h"
#include "vido/fiscal/hcp/hcpcommands.h"

namespace hcp = vido::hcp;
using namespace std::string_literals;

namespace {

// Options 1 and 2 take three bits each from bit 0, in plain order, so 7 in option 2 is 0x38.
// Options 7, 8, 9 and 11 hold their bits reversed. Option 7 value 1 is bit 15 and value 8 is bit
// 12, so 3 gives 0xC000.
TEST(HcpOptions, EachOptionLiesInItsBits) {
    struct Case {
        int option;
        long long value;
        unsigned long long word;
    } cases[] = {
        {1, 5, 0x5},         {1, 1, 0x1},          {2, 7, 0x38},          {2, 1, 0x8},
        {3, 4, 0x100},       {4, 1, 1ULL << 9},    {5, 1, 1ULL << 10},    {6, 1, 1ULL << 11},
        {7, 1, 1ULL << 15},  {7, 8, 1ULL << 12},   {7, 3, 0xC000},        {8, 1, 1ULL << 19},
        {8, 8, 1ULL << 16},  {9, 1, 1ULL << 23},   {9, 8, 1ULL << 20},    {10, 1, 1ULL << 24},
        {11, 1, 1ULL << 31}, {11, 64, 1ULL << 25}, {11, 127, 0xFE000000},
    };
    for (const auto& c : cases) {
        hcp::Options options{};
        // Options is indexed from zero while option numbers start at 1.
        options[std::size_t(c.option - 1)] = c.value;
        EXPECT_EQ(hcp::JoinOptions(options), c.word) << c.option << "=" << c.value;
        // SplitOptions must give back exactly the one option that was set, with the rest left at
        // zero.
        EXPECT_EQ(hcp::SplitOptions(c.word), options) << c.option << "=" << c.value;
    }
}

// The eleven fields together cover bits 0 to 31, so any 32-bit word survives a split and join
// unchanged.
TEST(HcpOptions, AWordReadAndWrittenBackIsUnchanged) {
    for (unsigned long long word : {0x0ULL, 0xFFFFFFFFULL, 0x12345678ULL, 0x5A5A5A5AULL})
        EXPECT_EQ(hcp::JoinOptions(hcp::SplitOptions(word)), word) << word;
}

// A value fits when it is not negative and below 2 to the field's width; 7 fits option 1's three
// bits and 8 does not. Option numbers outside 1 to 11 never fit.
TEST(HcpOptions, ValuesMustFitTheirBits) {
    struct Case {
        int option;
        long long value;
        bool fits;
    } cases[] = {
        {1, 7, true},   {1, 8, false},  {4, 1, true},    {4, 2, false},
        {7, 15, true},  {7, 16, false}, {11, 127, true}, {11, 128, false},
        {3, -1, false}, {0, 0, false},  {12, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hcp::OptionFits(c.option, c.value), c.fits) << c.option;
}

// Only EMPTY, NORMAL and BOLD are known, in any case, giving 255, 127 and 63. Any other word,
// including an empty one, falls back to 255.
TEST(HcpHeader, StyleWordsAreComparedInCapitals) {
    struct Case {
        const char* word;
        int style;
    } cases[] = {{"empty", 255}, {"EMPTY", 255}, {"normal", 127}, {"Normal", 127},
                 {"Bold", 63},   {"BOLD", 63},   {"italic", 255}, {"", 255}};
    for (const auto& c : cases) EXPECT_EQ(hcp::HeaderStyle(c.word), c.style) << c.word;
}

// Text longer than the width keeps its first bytes. Otherwise the spare blanks are halved with the
// smaller half on the left, so "ABC" in 6 has one blank before and two after.
TEST(HcpHeader, TextIsTrimmedCutAndCentred) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string centred;
    } cases[] = {
        {"AB", 6, "  AB  "},    {"ABC", 6, " ABC  "},  // the odd blank on the right
        {"ABCDEFG", 4, "ABCD"}, {"", 3, "   "},       {"ABCD", 4, "ABCD"},
    };
    for (const auto& c : cases) EXPECT_EQ(hcp::CentreBytes(c.text, c.width), c.centred) << c.text;
    EXPECT_EQ(hcp::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(hcp::TrimBlanks("   "), "");
    // The style byte 0x3F leads, and the trimmed "AB" follows inside blanks that run eight bytes
    // past the style byte.
    EXPECT_EQ(hcp::HeaderLineBytes(63, "  AB ", 6, 2), "\x3F  AB    "s);
}

// Each line is 34 bytes: a 00 or 01 for the last line, a style byte, then the text cut or
// blank-padded to 32. Only the exact lower-case "normal" gives FF. "NORMAL" and "bold" both give
// EF, unlike the header styles.
TEST(HcpText, NonFiscalLineHasPositionStyleAnd32Bytes) {
    struct Case {
        bool last;
        const char* style;
        std::string text;
        std::string head;
        std::string body;
    } cases[] = {
        {false, "normal", "Tekst", "00 FF", "Tekst" + std::string(27, ' ')},
        {false, "NORMAL", "x", "00 EF", "x" + std::string(31, ' ')},
        {true, "bold", "", "01 EF", std::string(32, ' ')},
        {true, "normal", std::string(40, 'A'), "01 FF", std::string(32, 'A')},
    };
    for (const auto& c : cases) {
        std::string line = hcp::NonFiscalLine(c.last, c.style, c.text);
        ASSERT_EQ(line.size(), 34u);
        EXPECT_EQ(vt::Hex(line.substr(0, 2)), c.head) << c.style;
        EXPECT_EQ(line.substr(2), c.body) << c.style;
    }
}

TEST(HcpSale, NarrowModelSplitsTenAndMore) {
    struct Case {
        double quantity;
        std::vector<long long> lines;
    } cases[] = {
        {1, {1000}},
        {2.5, {2500}},
        {9.999, {9999}},
        {0.001, {1}},
        {10, {10000}},
        {12.345, {12000, 345}},
        {100.001, {100000, 1}},
        {99999.999, {99999000, 999}},
        {150000.5, {150000000, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hcp::SecundaQuantities(c.quantity), c.lines) << c.quantity;
}

TEST(HcpArticles, RecordsAreReadWithinTheReply) {
    // A record is a length byte counting the bytes after it, then a 4-byte little-endian PLU, the
    // name, one tax byte and a 4-byte price. Hleb has 4 name bytes, so its length is 13 and the
    // name length is the length less 9.
    const std::string hleb = hcp::ArticleRecordBytes({7, "Hleb", 2, 29});
    const std::string mleko = hcp::ArticleRecordBytes({65000, "Mleko 1l", 0, 11500});
    EXPECT_EQ(vt::Hex(hleb), "0D 07 00 00 00 48 6C 65 62 02 1D 00 00 00");
    struct Case {
        const char* name;
        std::string data;
        // A length below 9, or one running past the reply, stops the reading. Records already read
        // are kept, as in "secondRunsPast"; a length of exactly 9 gives a record with no name.
        std::vector<unsigned long long> plus;
    } cases[] = {
        {"two", hleb + mleko, {7, 65000}},
        {"empty", "", {}},
        {"lengthBelowNine", "\x08\x07\x00\x00\x00\x00\x00\x00\x00\x00"s, {}},
        {"lengthPastTheReply",
         "\x20\x07\x00\x00\x00"s
         "AB",
         {}},
        {"secondRunsPast", hleb + "\x30\x01"s, {7}},
        {"noName", "\x09\x05\x00\x00\x00\x01\x0A\x00\x00\x00"s, {5}},
    };
    for (const auto& c : cases) {
        auto records = hcp::ArticleRecords(c.data);
        std::vector<unsigned long long> plus;
        for (const auto& r : records) plus.push_back(r.plu);
        EXPECT_EQ(plus, c.plus) << c.name;
    }
    auto two = hcp::ArticleRecords(hleb + mleko);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].name, "Mleko 1l");
    EXPECT_EQ(two[1].tax, 0);
    EXPECT_EQ(two[1].price, 11500u);
    EXPECT_EQ(two[0].tax, 2);
}

}  // namespace
