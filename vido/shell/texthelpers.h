#pragma once
// Text helpers every subsystem calls: numbers to text and back, quoting, blank cleanup,
// URL escaping, clock times, item lists. Positions, lengths and padding count characters.

#include <string>
#include <string_view>

#include "relata/globals.h"
#include "runtime/number.h"
#include "runtime/value.h"

namespace vido {

// The plain form of a number and the SQL literal of a text come from the runtime, so the
// program and the database library always write them the same way.
using rt::NTRIM;
using rt::QUOTELITERAL;

// The number rounded to `decimals` places and written with exactly that many digits
// after "." (no point for 0): NUMTOSTR(7.126, 2) == "7.13".
std::string NUMTOSTR(double value, int decimals);

// The number a text begins with: leading blanks, an optional sign, digits, an optional
// "." and digits; it carries as many decimals as were read. No leading digit gives 0.
rt::Number STRTONUM(std::string_view text);

// The text between double quotes, nothing inside changed.
std::string QUOTEDOUBLE(std::string_view text);

// Outer blanks removed, every run of blanks inside made one blank; with length > 0 the
// result is cut or padded with blanks to exactly that many characters.
std::string SPACEREMOVE(std::string_view text, long length = 0);

// The 18 reserved characters of RFC 3986 percent-encoded; "%", blanks and every other
// character unchanged, so an encoded text is not encoded twice.
std::string URLESCAPE(std::string_view text);

// The text reversed, character by character.
std::string SWPSTR(std::string_view text);

// Seconds since midnight of "HH:MM:SS", read from characters 1, 4 and 7; the separators
// are not looked at and a missing part counts as 0.
long STRTOSEC(std::string_view time);

// The items of a list text between occurrences of a one-character separator (an array
// value). Items followed by a separator lose their outer blanks, the last one is taken as
// it is; a separator at the very end adds no empty item. Under conversion "DA" (also when
// the conversion is blank) an item starting with a digit becomes the number it begins with.
rt::Value READDEFFROMSTRING(std::string_view text, std::string_view separator,
                            std::string_view conversion = "DA");

}  // namespace vido
