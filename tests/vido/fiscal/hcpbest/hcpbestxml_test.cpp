// Reading the service's replies without any connection: attribute rows of children and
// grandchildren, the verdict on a reply, and documents that are not XML.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vido/fiscal/hcpbest/hcpbestxml.h"

namespace {

namespace hb = vido::hcpbest;
using Rows = std::vector<hb::XmlRow>;

// Wraps rows the way a service reply carries them, inside ODGOVOR and ROOT.
std::string Result(const std::string& rows) {
    return "<?xml version=\"1.0\"?><ODGOVOR><ROOT>" + rows + "</ROOT></ODGOVOR>";
}

// Only a first row whose NUMBER is exactly "0" or "38" succeeds, so "00" and " 0" fail. A failure
// is error 40, with errFp taken as the leading number ("12abc" gives 12, "x" gives 0). No row at
// all succeeds. Rows come only from ROOT children of the root, in order, so an empty first ROOT
// lets a later one decide. Text that does not parse fails with 40 and 0.
TEST(HcpBestXml, Verdicts) {
    struct Case {
        const char* name;
        std::string reply;
        int error;
        int errFp;
    };
    const Case cases[] = {
        {"0 succeeds", Result("<R NUMBER=\"0\" DESCRIPTION=\"OK\"/>"), 0, 0},
        {"38 succeeds", Result("<R NUMBER=\"38\"/>"), 0, 0},
        {"two zeros fail with 0", Result("<R NUMBER=\"00\"/>"), 40, 0},
        {"blank and zero fail with 0", Result("<R NUMBER=\" 0\"/>"), 40, 0},
        {"leading number is the code", Result("<R NUMBER=\"12abc\"/>"), 40, 12},
        {"no digits give 0", Result("<R NUMBER=\"x\"/>"), 40, 0},
        {"a row without NUMBER fails", Result("<R DESCRIPTION=\"?\"/>"), 40, 0},
        {"no ROOT succeeds", "<ODGOVOR><STANJE_KASE VREME=\"x\"/></ODGOVOR>", 0, 0},
        {"ROOT without rows succeeds", "<ODGOVOR><ROOT/><ROOT></ROOT></ODGOVOR>", 0, 0},
        {"first of two rows decides", Result("<R NUMBER=\"0\"/><R NUMBER=\"5\"/>"), 0, 0},
        {"first of two rows decides (failure)", Result("<R NUMBER=\"34\"/><R NUMBER=\"0\"/>"), 40,
         34},
        {"rows of a later ROOT count after the first's",
         "<A><ROOT/><ROOT><R NUMBER=\"18\"/></ROOT></A>", 40, 18},
        {"a ROOT deeper down is not read", "<A><B><ROOT><R NUMBER=\"18\"/></ROOT></B></A>", 0, 0},
        {"not XML fails", "service busy", 40, 0},
        {"empty fails", "", 40, 0},
        {"cut short fails", Result("<R NUMBER=\"0\"/>").substr(0, 40), 40, 0},
    };
    for (const Case& c : cases) {
        hb::Verdict v = hb::Judge(c.reply);
        EXPECT_EQ(v.error, c.error) << c.name;
        EXPECT_EQ(v.errFp, c.errFp) << c.name;
    }
}

// One row per direct child with exactly that tag, compared case-sensitively, with one value per
// asked attribute and an empty string where the attribute is missing. A document that does not
// parse gives no rows.
TEST(HcpBestXml, ReadTagAttrRowsPerMatchingChild) {
    struct Case {
        const char* name;
        std::string reply;
        Rows rows;
    };
    const Case cases[] = {
        {"none", "<A><B VREME=\"1\"/></A>", {}},
        {"one",
         "<A><STANJE_KASE VREME=\"2024-03-05 14:22:10\"/></A>",
         {{"2024-03-05 14:22:10", ""}}},
        {"two",
         "<A><STANJE_KASE VREME=\"1\" X=\"a\"/><B/><STANJE_KASE X=\"b\"/></A>",
         {{"1", "a"}, {"", "b"}}},
        {"case counts", "<A><stanje_kase VREME=\"1\"/></A>", {}},
        {"not XML", "<A><STANJE_KASE VREME=\"1\">", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hb::ReadTagAttr(c.reply, "STANJE_KASE", {"VREME", "X"}), c.rows) << c.name;
}

// Rows come from the children of each matching child of the root, in document order. The R under X
// is skipped, and an absent tag gives no rows.
TEST(HcpBestXml, ReadTagAttr2RowsPerGrandchild) {
    const std::string reply =
        "<A><ROOT><R NUMBER=\"1\" DESCRIPTION=\"a\"/><R NUMBER=\"2\"/></ROOT><X><R NUMBER=\"9\"/>"
        "</X><ROOT><R DESCRIPTION=\"c\"/></ROOT></A>";
    EXPECT_EQ(hb::ReadTagAttr2(reply, "ROOT", {"NUMBER", "DESCRIPTION"}),
              (Rows{{"1", "a"}, {"2", ""}, {"", "c"}}));
    EXPECT_EQ(hb::ReadTagAttr2(reply, "NEMA", {"NUMBER"}), Rows{});
}

// Non-ASCII attribute text comes back as the same UTF-8 bytes.
TEST(HcpBestXml, TextOutsideAsciiReadsAsUtf8) {
    const std::string reply = "<A><ART NAZIV=\"ČOKOLADA šećer\"/></A>";
    EXPECT_EQ(hb::ReadTagAttr(reply, "ART", {"NAZIV"}), (Rows{{"ČOKOLADA šećer"}}));
}

// The reply declares an entity naming a file written here, and no row read from it may hold that
// file's text.
TEST(HcpBestXml, NoOutsideEntityIsFetched) {
    const std::string file = ::testing::TempDir() + "hcpbest_entity.txt";
    std::ofstream(file) << "MARKER-FROM-FILE";
    const std::string reply = "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY x SYSTEM \"file://" +
                              file +
                              "\">]><A><ROOT><R NUMBER=\"0\" DESCRIPTION=\"&x;\"/></ROOT></A>";
    for (const auto& row : hb::ReadTagAttr2(reply, "ROOT", {"DESCRIPTION"}))
        EXPECT_EQ(row.front().find("MARKER"), std::string::npos);
    std::remove(file.c_str());
}

// Leading blanks are skipped, no digits give 0, and a number past the int range stops at
// 2147483647.
TEST(HcpBestXml, LeadingNumber) {
    struct Case {
        const char* text;
        int number;
    };
    for (const Case& c : {Case{"12abc", 12}, Case{"0", 0}, Case{"", 0}, Case{"  7", 7},
                          Case{"abc", 0}, Case{"235", 235}, Case{"99999999999999", 2147483647}})
        EXPECT_EQ(hb::LeadingNumber(c.text), c.number) << c.text;
}

}  // namespace

// More elements than any honest reply holds is refused before any is read, however small
// each is (1.25 million empty ones inside the byte cap); the largest honest one is read.
TEST(HcpBestXml, ElementsBeyondAnyHonestReplyAreRefused) {
    // Each empty element takes four bytes, so 1.25 million of them come to five million bytes of
    // body.
    auto reply = [](long elements) {
        std::string text = "<?xml version=\"1.0\"?><ODGOVOR>";
        for (long i = 0; i < elements; ++i) text += "<b/>";
        return text + "</ODGOVOR>";
    };
    EXPECT_FALSE(hb::ParseReply(reply(1'250'000)).wellFormed);
    const auto honest = hb::ParseReply(reply(20'000));
    EXPECT_TRUE(honest.wellFormed);
    // children counts only the root's direct children, here every element read.
    EXPECT_EQ(honest.children.size(), 20'000u);
}
