#pragma once
// Numbered placeholders in a text filled from an array of values (the first value for
// placeholder 1), in place. One left-to-right pass: a filled value is never scanned again.
// Placeholders are matched case-sensitively; numbers beyond the values stay as they are.

#include <string>

#include "runtime/value.h"

namespace relata {

class TRelata;

// The names the program's callers know are _TOPGSET, _TOPGVAR and _TOPGTRA; a name that
// begins with an underscore and a capital is reserved in C++.

// "Var" + the number written with as many digits as the count of values has (Var1..Var9,
// Var01..Var12, Var001..Var150): texts trimmed and quoted so they read back exactly on the
// connection (null: oPg; see TextLiteral), numbers as NTRIM, dates 'YYYY-MM-DD' (empty:
// null), true/false; anything else removes it.
void TOPGSET(std::string& text, const rt::Value& values);
void TOPGSET(std::string& text, const rt::Value& values, const TRelata* conn);
// "Var" + the plain number: the value's plain text (NTRIM, dd.mm.yyyy, .T./.F., NIL),
// trimmed. The longest number that names a value wins (Var10 before Var1).
void TOPGVAR(std::string& text, const rt::Value& values);
// "Trans" + the plain number: the text value as it is. Longest number wins, as above.
void TOPGTRA(std::string& text, const rt::Value& values);

}  // namespace relata
