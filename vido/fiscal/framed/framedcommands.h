#pragma once
// The data of the framed-protocol device commands, as pure functions: sale lines, payments,
// report dates, article programming, cash in and out, the receipt header and the day's
// sums. Amounts are money (whole para); they travel as units with a point and two decimals.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "runtime/value.h"

namespace vido::framed {

// PLU of the device's test article; deleting all articles keeps it, numbering skips it.
inline constexpr int kTestPlu = 65000;
// How many article numbers a device has (0 up to the test article's): a list of articles
// read past that many never ends.
inline constexpr long kArticleNumbers = kTestPlu + 1;

// Data of the sale-line commands (52) for a PLU and a quantity: "S12", "S-12*2.500", or for
// 10 units and more "S12*12" followed by "S12*0.250" for the thousandths. The second is
// sent only when the first succeeded. A quantity that rounds to 0 thousandths gives none.
std::vector<std::string> SaleLineData(long long plu, double quantity);

// Data of one sale-line command (52): "S", "-" for a negative quantity, the PLU, and unless
// the quantity is exactly 1 "*" and its absolute value with three decimals. None for a PLU
// not above 0 or a quantity of 0.
std::vector<std::string> ExactSaleLineData(long long plu, double quantity);

// Data of the payment commands (53) in the order card, cheque, cash, zero amounts left out:
// kind letter, sign, absolute amount ("D+20.00"; without plus "D20.00").
struct PaymentCommand {
    char kind;  // 'D' card, 'C' cheque, 'P' cash
    rt::Money amount;
    std::string data;
};
std::vector<PaymentCommand> PaymentData(rt::Money cash, rt::Money cheque, rt::Money card,
                                        bool plus = true);

// "DDMMYY,DDMMYY" for the periodic report (79).
std::string PeriodData(const rt::Date& from, const rt::Date& to);

// The bytes cut or filled with blanks on the right to exactly n bytes.
std::string FitBytes(std::string_view bytes, std::size_t n);

// Data of programming an article (107 "P"): tax letter, PLU, price and a name already in
// the device's table, cut or padded to 30 bytes.
std::string PluAddData(std::string_view taxLetter, long long plu, rt::Money price,
                       std::string_view deviceName);

// Data of cash in (positive) or out (70): "+1500.00", "-200.00"; 0 counts as out.
std::string DepositData(rt::Money amount);

// Data of opening a fiscal receipt (48): operator number, ";", password, ",", till 5.
std::string OpenReceiptData(std::string_view operatorNo, std::string_view password);

// The document number on the receipt header: "001.255.000001" for "001255000001".
std::string DocNumberLine(std::string_view dokId);

// Whole hundredths read from a reply field as money.
rt::Money FromHundredths(const rt::Value& field);

// Where a device's day-sums reply (110) keeps cash, cheque and card (1-based fields).
struct DaySumFields {
    int cash, cheque, card;
};
inline constexpr DaySumFields kGalebDaySums{1, 4, 3};
inline constexpr DaySumFields kGen200DaySums{1, 3, 4};

}  // namespace vido::framed
