#pragma once
// Values and texts of the escape-framed fiscal printers, as pure functions: the letters of
// their Latin and Cyrillic tables, the conversion of names to and from those letters,
// amounts, quantities and small numbers as decimal text, the checksum's hex digits and the
// unit codes.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/framed/devicetext.h"

namespace vido::posnet {

// The 30 letters in Cyrillic alphabet order; the Latin table has no national letters (0):
// the Latin direction writes them as plain letters first.
framed::LetterMap DeviceLetters();

// The shared converter with this family's Latin direction: after the case step the
// national letters become "Dj", "dj", "Z", "z", "C", "c", "C", "c", "S", "s".
std::string FormatTxt(const framed::LetterMap& map, std::string_view text, std::string_view from,
                      std::string_view to, std::string_view caseMode = "");

// Whole hundredths, thousandths and units as decimal digits with a leading "-" when
// negative, the value taken to the nearest whole number.
std::string ToPriceFormat(double amount);
std::string ToPriceFormat(rt::Money amount);
std::string ToQuantFormat(double quantity);
std::string ToByteFormat(double number);

// How a sale line's quantity goes to the device: up to 10 (and below 0) as it is; above,
// the whole units and then, when there are any, the thousandths.
std::vector<double> SplitQuantity(double quantity);

// Upper-case hex digits of the whole part, without a sign, padded with "0" to 2, 4 or 8.
std::string DecToHex(double number);

// The device's code of a unit text (trimmed, any case): g 1, kg 2, t 3, l 4, m 5, m2 6,
// m3 7, anything else 0; and the three-character text of a code ("KOM" for 0 and others).
int UnitCode(std::string_view unit);
std::string UnitText(long long code);

}  // namespace vido::posnet
