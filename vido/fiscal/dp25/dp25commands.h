#pragma once
// The data of the DP 25 device commands, as pure functions. Amounts are money (whole para)
// and travel as units with a point and two decimals, quantities with three.

#include <string>
#include <string_view>

#include "runtime/money.h"

namespace vido::dp25 {

// How many characters an article name goes to the device in.
inline constexpr long kNameWidth = 22;

// Data of a sale line (52): "S+12", "S+12*2.500", "S-12*1.000"; empty for PLU 0 or a
// quantity that rounds to 0 thousandths.
std::string SaleLineData(long long plu, double quantity);

// Data of a payment (53): the kind letter and the amount ("D50.00").
std::string PaymentData(char kind, rt::Money amount);

// The article name as it is sized for the device: trimmed, cut or blank-filled to
// kNameWidth characters (before its conversion to the device's table).
std::string SizedName(std::string_view name);

// Data of programming an article (107 "P"): tax letter, PLU, price and the converted name.
std::string PluAddData(std::string_view taxLetter, long long plu, rt::Money price,
                       std::string_view deviceName);

// Data of cash in or out (70): "1500.00", "-250.50", "0.00".
std::string DepositData(rt::Money amount);

// Data of opening a fiscal receipt (48): operator 1, ";", the password digit, ",", till 1.
std::string OpenReceiptData(std::string_view password);

}  // namespace vido::dp25
