/*
 * Splits the search text at its first separator into a quantity and a code. A scale label's weight
 * overrides the quantity, and then each criterion that the code's shape allows is set for the
 * art_search statement.
 */
#include "vido/sale/searchtext.h"

#include <cmath>
#include <cstdio>

#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

// "*" or "@" separate; the first "*" counts, later ones belong to the code part.
std::string NormalizeSeparators(std::string text) {
    const std::size_t star = text.find('*');
    if (star != std::string::npos) text[star] = '@';
    // Without a separator the whole text is the code: "123" becomes "@123", with an empty quantity
    // part that counts as one.
    if (text.find('@') == std::string::npos) text = "@" + text;
    return text;
}

rt::Number QuantityOf(const std::string& piece) {
    if (piece.empty()) return rt::Number(1);
    return STRTONUM(rt::StrTran(piece, ",", "."));
}

void Classify(SearchRequest& r, bool masterSearch) {
    const std::u32string cps = rt::Decode(r.code);
    const std::size_t n = cps.size();
    if (n == 0) return;
    const char32_t first = cps[0];
    // Criteria can overlap: "42" gives sifra "000042"; a 13-digit code starting with "2" gets both
    // barkod and vaga (its first 7 characters); a 7-digit code gets only vaga if it starts with
    // "2", otherwise none.
    if (rt::IsDigitChar(first) && n <= 6) r.sifra = rt::PadL(r.code, 6, U'0');
    if (rt::IsAlphaChar(first)) r.naziv = (masterSearch ? "%" : "") + r.code + "%";
    if (rt::IsDigitChar(first) && n >= 8 && n <= 13) r.barkod = r.code;
    if (first == U'2' && n >= 7) r.vaga = rt::Left(r.code, 7);
}

}  // namespace

SearchRequest ParseSearchText(const std::string& text, bool masterSearch) {
    SearchRequest r;
    const rt::Value pieces =
        READDEFFROMSTRING(NormalizeSeparators(rt::Upper(rt::AllTrim(text))), "@", "NE");
    r.quantity = QuantityOf(pieces[1].Text());
    // quantityText keeps "1" unless a quantity was typed.
    if (!pieces[1].Text().empty()) r.quantityText = pieces[1].Text();
    if (pieces.Size() < 2) return r;
    r.hasCode = true;
    r.code = pieces[2].Text();
    // A scale label carries the weight in thousandths in its characters 8 to 12.
    if (rt::Len(r.code) >= 8 && r.code[0] == '2') {
        // Example: the code "2123456012340" has "01234" in characters 8-12, so the quantity
        // becomes 1.234 and quantityText "1.234", replacing any typed quantity.
        r.quantity = rt::Number(STRTONUM(rt::SubStr(r.code, 8, 5)).value() / 1000.0, 3);
        char weight[32];
        std::snprintf(weight, sizeof weight, "%.3f", r.quantity.value());
        r.quantityText = weight;
    }
    Classify(r, masterSearch);
    return r;
}

std::shared_ptr<TQuery> ArtSearchQuery(const SearchRequest& request) {
    auto q = TQuery::New();
    q->Query =
        "select sifra, naziv, jm, cena, id, tarifa, stopa from "
        "art_search($SIFRA,$NAZIV,$BARKOD,$VAGA);";
    q->SetNoIVar("Sifra", rt::Value(request.sifra));
    q->SetNoIVar("Naziv", rt::Value(request.naziv));
    q->SetNoIVar("Barkod", rt::Value(request.barkod));
    q->SetNoIVar("Vaga", rt::Value(request.vaga));
    return q;
}

bool HasFraction(const rt::Number& quantity) {
    const double q = quantity.value();
    // Only the part above the whole number counts, so 2.5 is fractional and 3.0 is not.
    return q - std::trunc(q) > 0;
}

}  // namespace vido
