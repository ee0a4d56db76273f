#pragma once
// The one rule for a quantity the cashier types, in the search field ("2,5*123") and in the
// quantity editor (F10): what was typed is taken as typed or refused, never rewritten.

#include <string>

#include "runtime/number.h"

namespace vido {

enum class QtyVerdict {
    Ok,
    Invalid,   // not a plain positive number of at most three decimals: the alert
    TooLarge,  // above the largest quantity: a message
};

struct TypedQuantity {
    QtyVerdict verdict = QtyVerdict::Invalid;
    rt::Number value{0};
};

// The largest quantity a line takes, the quantity editor's picture "99,999.999".
inline constexpr double kMaxQuantity = 99999.999;

// Digits with at most one "." or "," and at most three decimals (the line's smallest step),
// above 0 and at most kMaxQuantity. Signs, exponents ("1e9"), blanks and letters make it
// invalid, as do more decimals than the line keeps.
TypedQuantity ReadTypedQuantity(const std::string& text);

// A piece article ("KOM") is sold in whole pieces only.
bool FractionRefused(const rt::Number& quantity, const std::string& jm);

}  // namespace vido
