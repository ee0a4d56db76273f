#pragma once
// What the cashier types into the article search field, read as a quantity, a code part
// and the four criteria of the database's article search (code, name, barcode, scale code);
// a criterion that does not apply is "*".

#include <memory>
#include <string>

#include "runtime/number.h"

namespace vido {

class TQuery;

struct SearchRequest {
    rt::Number quantity{1};
    std::string quantityText = "1";  // as typed, or a scale label's weight ("1.234")
    bool hasCode = false;            // the text held a code part after its separator
    std::string code;                // the code part
    std::string sifra = "*";
    std::string naziv = "*";
    std::string barkod = "*";
    std::string vaga = "*";
};

// The field's text (trimmed and upper-cased here). masterSearch: a name matches anywhere,
// not only at its start.
SearchRequest ParseSearchText(const std::string& text, bool masterSearch);

// The article search statement with the request's criteria as literals.
std::shared_ptr<TQuery> ArtSearchQuery(const SearchRequest& request);

// True when the quantity has a fractional part (never allowed for a "KOM" article).
bool HasFraction(const rt::Number& quantity);

}  // namespace vido
