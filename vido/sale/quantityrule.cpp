/*
 * Checks a typed quantity strictly and builds it with the decimals as typed; any refusal keeps the
 * default Invalid verdict and zero value.
 */
#include "vido/sale/quantityrule.h"

#include "runtime/text.h"
#include "vido/sale/searchtext.h"

namespace vido {

TypedQuantity ReadTypedQuantity(const std::string& text) {
    const std::string t = rt::StrTran(rt::AllTrim(text), ",", ".");
    const std::size_t point = t.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : t.size() - point - 1;
    bool digits = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Only the first point is skipped, so a second point or comma fails the digit test:
        // "1.2.3" is invalid.
        if (i == point) continue;
        if (t[i] < '0' || t[i] > '9') return {};
        digits = true;
    }
    if (!digits || decimals > 3) return {};
    const rt::Number n = rt::ParseNumber(t);
    if (n.value() <= 0) return {};
    // "2,50" gives 2.50, kept at two decimals.
    const rt::Number value(n.value(), int(decimals));
    if (value.value() > kMaxQuantity) return {QtyVerdict::TooLarge, value};
    return {QtyVerdict::Ok, value};
}

// The unit is trimmed and upper-cased first, so " kom" also counts as a piece article.
bool FractionRefused(const rt::Number& quantity, const std::string& jm) {
    return rt::Upper(rt::AllTrim(jm)) == "KOM" && HasFraction(quantity);
}

}  // namespace vido
