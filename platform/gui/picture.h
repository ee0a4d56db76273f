#pragma once
// Display pictures shared by the entry fields and grids (the platform's Transform).
//
// Numeric templates: "9" (or "#") is a digit position, "," a group separator shown only
// between digits, "." the decimal point; the value is rounded (half away from zero) to
// the template's decimals and right-aligned in the template's width; a minus sign takes
// the position left of the first digit. A value that does not fit (too many integer
// digits, or no room for the sign) is shown unformatted, rounded to the template's
// decimals ("12345678901234.00"), so reading the text back keeps its number.
//
// Text functions: a picture beginning with "@" holds functions up to the first blank and
// an optional template after it: "@!" capitals (Serbian letters included), "@N" digits
// only, "@A" no digits. "@N" and "@A" act while typing (PictureKey); for display they
// leave the text unchanged.
// Text templates without "@": each of 9 # X A N L Y ! takes the next character ("!" in
// capitals), other characters are inserted as they stand.

#include <string>

#include "runtime/value.h"

namespace platform {

std::string Transform(const rt::Value& v, const std::string& picture);
std::string TransformNumber(double v, const std::string& picture);
std::string TransformText(const std::string& text, const std::string& picture);

// Decimals of a numeric template (digit positions after ".").
int PictureDecimals(const std::string& picture);

// Typing under a picture's functions: the key code to use, or 0 to drop the key. Only
// pictures holding "@" act; keys that are not characters pass unchanged (code 31 is
// dropped under "N", as the entry field's rules say).
int PictureKey(int code, bool isChar, const std::string& picture);

}  // namespace platform
