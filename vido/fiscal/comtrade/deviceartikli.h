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
};

// The articles of the last "ArtikliRead" that has children, in document order; an
// article lacking "Des", "Vat" or "Price" is passed over. Empty for a file that is not
// well formed, nests or carries attributes beyond any honest list, or has no such element. No
// document-type file or outside entity is read. The encoding is the declared one, else UTF-8 when
// the bytes are valid UTF-8, else 852.
std::vector<DeviceArticle> ReadDeviceArticles(std::string_view bytes);

// The list row of an article: SIFRA (the PLU), NAZIV (30 wide), TARIFA (Vat - 2 for a VAT
// payer, else 4), CENA. None when a number lies out of its range or the PLU is no whole
// article number as written ("5.5", "1e1", "": bad data).
struct ArticleRow {
    long long sifra = 0;
    std::string naziv;
    long long tarifa = 0;
    double cena = 0;
};
std::optional<ArticleRow> ListRow(const DeviceArticle& a, bool vatPayer);

}  // namespace vido::comtrade
