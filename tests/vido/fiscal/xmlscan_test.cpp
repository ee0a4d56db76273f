// Where a reply's root element closes and whether it stays within the bounds, however the
// text arrives: whole, byte by byte, or in uneven pieces.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/xmlscan.h"

namespace {

// Both answers of one scan, compared together by the defaulted == so a single EXPECT_EQ checks
// them.
struct Seen {
    bool whole;
    bool refused;
    bool operator==(const Seen&) const = default;
};

// Feeds the text in pieces of step bytes (0: all at once).
Seen Scan(const std::string& text, std::size_t step, vido::XmlBounds bounds = {}) {
    vido::XmlScan scan(bounds);
    if (step == 0) {
        scan.Feed(text);
    } else {
        // Each Feed gets a longer prefix of the text, not just the new bytes: for "<A/>" with step
        // 3, n runs 3 then 6, feeding "<A/" and then all four bytes. Running n up to size + step
        // makes the last prefix the whole text when the size is not a multiple of step; an empty
        // text with a nonzero step feeds nothing.
        for (std::size_t n = step; n < text.size() + step; n += step)
            scan.Feed(std::string_view(text).substr(0, std::min(n, text.size())));
    }
    return {scan.Whole(), scan.Refused()};
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(XmlScan, WholeAndRefusedInAnyPieces) {
    // By the cases below, these bounds refuse a fourth element open inside three others and a
    // third attribute on one element, yet accept a fourth-level element that closes itself.
    const vido::XmlBounds tight{3, 2};
    struct Case {
        const char* name;
        std::string text;
        Seen seen;
    } cases[] = {
        {"empty root", "<A/>", {true, false}},
        {"root with children", "<A><B x=\"1\"/><C></C></A>", {true, false}},
        {"declaration, type, comment, CDATA",
         "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY e \"<B>\">]><A><!-- <B> --><![CDATA[<C>]]>"
         "</A>",
         {true, false}},
        {"markup inside quotes", "<A x='>' y=\"</A>\"><B z=\"a=b\"/></A>", {true, false}},
        {"not closed yet", "<A><B></B>", {false, false}},
        {"blanks after the root", "<A></A>\r\n  ", {true, false}},
        {"only text", "Service Unavailable", {false, false}},
        {"too deep", "<A><B><C><D></D></C></B></A>", {false, true}},
        {"deep but closing itself", "<A><B><C><D/></C></B></A>", {true, false}},
        {"too many attributes", "<A a=\"1\" b=\"2\" c=\"3\"/>", {false, true}},
        {"a comment never ended", "<A><!-- " + Repeat("<B>", 50), {false, false}},
    };
    // Steps 1, 2, 3 and 7 split the text inside names, quotes, comments and CDATA, so each case
    // must give the same answer however the bytes are divided.
    for (const Case& c : cases)
        for (std::size_t step : {0, 1, 2, 3, 7})
            EXPECT_EQ(Scan(c.text, step, tight), c.seen) << c.name << " step " << step;
}

TEST(XmlScan, HonestRepliesPassTheDefaultBounds) {
    const std::string list = "<ArtikliRead>" +
                             Repeat("<Plu Des=\"x\" Vat=\"3\" Price=\"1.00\">7</Plu>", 5000) +
                             "</ArtikliRead>";
    // 5000 sibling elements at depth two pass, so siblings do not add to the depth; the two texts
    // below show 65 open elements or 65 attributes exceed the defaults.
    EXPECT_TRUE(vido::WithinXmlBounds(list));
    EXPECT_FALSE(vido::WithinXmlBounds(Repeat("<B>", 65)));
    EXPECT_FALSE(vido::WithinXmlBounds("<A " + Repeat("a=\"1\" ", 65) + "/>"));
}

}  // namespace
