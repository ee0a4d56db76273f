#pragma once
// The receipt files of the exchange-folder driver: the line entries of ArtRacun.Xml and the
// payment entries of Placanja.Xml. Pure text work.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/money.h"

namespace vido::comtrade {

// Quantities from this many thousandths on do not fit the device's line entries.
inline constexpr long long kQuantityLimit = 100000000;

// The quantity texts of one line: the quantity with three decimals, trailing zero decimals
// dropped, its last five characters kept; digits cut off in front go first as a whole
// number of their own (12.345 gives "10" and "2.345"). None below 0 and from
// kQuantityLimit on.
std::optional<std::vector<std::string>> QuantityTexts(long long thousandths);

// A quantity text ("12.345", "10") in thousandths.
long long QuantityThousandths(std::string_view text);

// One line entry: <Plu kol="1.5">7</Plu>.
std::string LineEntry(const std::string& quantity, long long plu);

// One entry per amount above 0: cash (1), cheque (2), transfer (2), card (3), in that order.
std::vector<std::string> PaymentEntries(rt::Money cash, rt::Money cheque, rt::Money transfer,
                                        rt::Money card);

}  // namespace vido::comtrade
