/*
 * Checks the parser that turns what a cashier types into article criteria and a quantity, the
 * art_search query built from those criteria, and the fraction test on numbers. The table test is
 * the main one: one text with the Master_Search flag goes in, and out come every criterion and the
 * quantity. A "*" marks a criterion the request leaves unused. The query test shows that criteria
 * reach the server as quoted literals and are not passed as parameters.
 */
#include "vido/sale/searchtext.h"

#include <gtest/gtest.h>

#include "vido/data/tquery.h"

namespace {

// One expected parse: the text and the master flag go in; hasCode, the quantity, and the sifra,
// naziv, barkod and vaga criteria come out, with "*" for any criterion left unused.
struct Case {
    const char* text;
    bool master;
    bool hasCode;
    double qty;
    const char* sifra;
    const char* naziv;
    const char* barkod;
    const char* vaga;
};

TEST(SearchText, EachFormGivesItsCriteriaAndQuantity) {
    // Only the first "*" or "@" splits off a quantity, so "2*3*A" gives quantity 2 and code
    // "0003*A". A quantity that is not a number becomes 0. A bare seven-digit "2…" prefix is a
    // vaga criterion, while "1234567" matches no form. For a 13- or 14-digit "2…" label the weight
    // is taken from the label, so "5*2000500012345" still gives 1.234. A text that ends at the
    // separator has no code.
    const Case cases[] = {
        {"123", false, true, 1, "000123", "*", "*", "*"},
        {"3*123", false, true, 3, "000123", "*", "*", "*"},
        {"3@123", false, true, 3, "000123", "*", "*", "*"},
        {"2,5*123", false, true, 2.5, "000123", "*", "*", "*"},
        {" 1.0004*123 ", false, true, 1.0004, "000123", "*", "*", "*"},
        {"abc", false, true, 1, "*", "ABC%", "*", "*"},
        {"abc", true, true, 1, "*", "%ABC%", "*", "*"},
        {"čokolada đ", false, true, 1, "*", "ČOKOLADA Đ%", "*", "*"},
        {"12AB", false, true, 1, "0012AB", "*", "*", "*"},
        {"12345678", false, true, 1, "*", "*", "12345678", "*"},
        {"2000500012345", false, true, 1.234, "*", "*", "2000500012345", "2000500"},
        {"5*2000500012345", false, true, 1.234, "*", "*", "2000500012345", "2000500"},
        {"2000500", false, true, 1, "*", "*", "*", "2000500"},
        {"1234567", false, true, 1, "*", "*", "*", "*"},
        {"12345678901234", false, true, 1, "*", "*", "*", "*"},
        {"20005001234567", false, true, 12.345, "*", "*", "*", "2000500"},
        {"2*3*A", false, true, 2, "0003*A", "*", "*", "*"},
        {"#12", false, true, 1, "*", "*", "*", "*"},
        {"A*123", false, true, 0, "000123", "*", "*", "*"},
        {"5*", false, false, 5, "*", "*", "*", "*"},
        {"*", false, false, 1, "*", "*", "*", "*"},
        {"@", false, false, 1, "*", "*", "*", "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const vido::SearchRequest r = vido::ParseSearchText(c.text, c.master);
        EXPECT_EQ(r.hasCode, c.hasCode);
        EXPECT_DOUBLE_EQ(r.quantity.value(), c.qty);
        EXPECT_EQ(r.sifra, c.sifra);
        EXPECT_EQ(r.naziv, c.naziv);
        EXPECT_EQ(r.barkod, c.barkod);
        EXPECT_EQ(r.vaga, c.vaga);
    }
}

TEST(SearchText, QueryCarriesTheCriteriaAsLiterals) {
    // The apostrophe is doubled inside the SQL literal, and the name is upper-cased and given its
    // trailing "%": "o'brien" becomes 'O''BRIEN%'.
    const auto q = vido::ArtSearchQuery(vido::ParseSearchText("o'brien", false));
    EXPECT_EQ(q->Result(),
              "select sifra, naziv, jm, cena, id, tarifa, stopa from art_search('*','O''BRIEN%','*','*');");
}

// Only a real fractional part counts. 1.5 has one, while 2.0 kept with three decimals and the
// negative whole number -3 have none.
TEST(SearchText, FractionTest) {
    EXPECT_TRUE(vido::HasFraction(rt::Number(1.5)));
    EXPECT_FALSE(vido::HasFraction(rt::Number(2.0, 3)));
    EXPECT_FALSE(vido::HasFraction(rt::Number(-3)));
}

}  // namespace
