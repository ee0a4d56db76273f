#pragma once
// The device's own article list, ArtikliRead.Xml, as the device program writes it after
// command "r": an element "ArtikliRead" at any depth holds one child per article, the
// PLU as its text and the name, tax group and price in "Des", "Vat" and "Price".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vido::comtrade {

struct DeviceArticle {
    std::string plu;  // the element's text, as written
    std::string des;
    std::string vat;
    std::string price;
    bool complete = true;  // it carries "Des", "Vat" and "Price"
};

// The articles of the last "ArtikliRead" that has children, in document order; empty when
// there is none. None for a file that is not well formed, or nests or carries attributes
// beyond any honest list. A control character in a name leaves U+FFFD there, not the file
// unread. No document-type file or outside entity is read. The encoding is the declared one,
// else UTF-8 when the bytes are valid UTF-8, else 852.
std::optional<std::vector<DeviceArticle>> ReadDeviceArticles(std::string_view bytes);

// The list row of an article: SIFRA (the PLU), NAZIV (30 wide), TARIFA (Vat - 2 for a VAT
// payer, else 4), CENA. None for bad data: an attribute missing, a number that does not read
// or lies out of its range, a PLU that is no whole article number as written ("5.5", "1e1",
// ""), a name with a control character.
struct ArticleRow {
    long long sifra = 0;
    std::string naziv;
    long long tarifa = 0;
    double cena = 0;
};
std::optional<ArticleRow> ListRow(const DeviceArticle& a, bool vatPayer);

}  // namespace vido::comtrade
