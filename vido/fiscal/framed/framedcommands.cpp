/*
 * Builds the data strings of the device's sale, payment, report, article, cash and receipt-header
 * commands from program values. Each function is pure and independent of the others. Quantities
 * are turned into thousandths, and amounts are written through the money type's text. The helpers
 * in the anonymous namespace format those pieces.
 */
#include "vido/fiscal/framed/framedcommands.h"

#include <cmath>
#include <cstdio>

#include "runtime/number.h"

namespace vido::framed {

namespace {

// Writes a non-negative count of thousandths as units, a point and three digits: 2500 gives
// "2.500", and 250 gives "0.250".
std::string Thousandths(long long milli) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", milli / 1000, milli % 1000);
    return buf;
}

// Keeps only the last two digits, zero-padded: 2024 gives "24", and 7 gives "07".
std::string TwoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

// zeroIsMinus decides whether zero is written with "-" (as DepositData asks) or "+". writePlus
// false drops only the plus sign; a minus is always written.
std::string Signed(rt::Money amount, bool zeroIsMinus, bool writePlus = true) {
    bool plus = zeroIsMinus ? amount > rt::Money() : amount >= rt::Money();
    return (plus ? (writePlus ? "+" : "") : "-") + (amount < rt::Money() ? -amount : amount).Text();
}

}  // namespace

std::vector<std::string> SaleLineData(long long plu, double quantity) {
    // The quantity is rounded to three decimals before scaling, so 2.4999999 and 2.5 both become
    // 2500. The sign is carried separately in head.
    const long long milli = std::llround(std::fabs(rt::Round(quantity, 3)) * 1000.0);
    if (milli == 0) return {};
    const std::string head = std::string("S") + (quantity < 0 ? "-" : "") + std::to_string(plu);
    // Exactly one unit needs no quantity, so the data is just "S12".
    if (milli == 1000) return {head};
    if (milli < 10000) return {head + "*" + Thousandths(milli)};
    // From 10 units up, the whole units go first: 12.25 gives "S12*12" and then "S12*0.250". A
    // quantity of 12.0 gives only the first line.
    std::vector<std::string> data{head + "*" + std::to_string(milli / 1000)};
    if (milli % 1000) data.push_back(head + "*" + Thousandths(milli % 1000));
    return data;
}

std::vector<std::string> ExactSaleLineData(long long plu, double quantity) {
    if (plu <= 0 || quantity == 0) return {};
    std::string data = std::string("S") + (quantity < 0 ? "-" : "") + std::to_string(plu);
    // The test uses the unrounded double, so 1.0000001 still gets "*1.000" after rounding to 1000
    // thousandths.
    if (quantity != 1)
        data += "*" + Thousandths(std::llround(std::fabs(rt::Round(quantity, 3)) * 1000.0));
    return {data};
}

std::vector<PaymentCommand> PaymentData(rt::Money cash, rt::Money cheque, rt::Money card,
                                        bool plus) {
    std::vector<PaymentCommand> out;
    // The list fixes the sending order as card, cheque, cash, whatever order the arguments come
    // in.
    for (auto [kind, amount] : {std::pair{'D', card}, {'C', cheque}, {'P', cash}}) {
        if (amount.IsZero()) continue;
        out.push_back({kind, amount, std::string(1, kind) + Signed(amount, false, plus)});
    }
    return out;
}

std::string PeriodData(const rt::Date& from, const rt::Date& to) {
    auto ddmmyy = [](const rt::Date& d) {
        return TwoDigits(d.Day()) + TwoDigits(d.Month()) + TwoDigits(d.Year());
    };
    return ddmmyy(from) + "," + ddmmyy(to);
}

std::string FitBytes(std::string_view bytes, std::size_t n) {
    std::string out(bytes.substr(0, n));
    // substr has already cut the input to n bytes, so resize only pads shorter input with blanks
    // on the right.
    out.resize(n, ' ');
    return out;
}

std::string PluAddData(std::string_view taxLetter, long long plu, rt::Money price,
                       std::string_view deviceName) {
    return "P" + std::string(taxLetter) + std::to_string(plu) + "," + price.Text() + "," +
           FitBytes(deviceName, 30);
}

std::string DepositData(rt::Money amount) { return Signed(amount, true); }

std::string OpenReceiptData(std::string_view operatorNo, std::string_view password) {
    return std::string(operatorNo) + ";" + std::string(password) + ",5";
}

std::string DocNumberLine(std::string_view dokId) {
    std::string id(dokId);
    // Padding to 12 blanks keeps every substr in range for a short id. A longer id loses
    // everything past its twelfth character.
    id.resize(12, ' ');
    return id.substr(0, 3) + "." + id.substr(3, 3) + "." + id.substr(6, 6);
}

rt::Money FromHundredths(const rt::Value& field) {
    // The field is read as a double and rounded to whole para: 1234.6 gives 1235 para.
    return rt::Money::FromPara(std::llround(field.Double()));
}

}  // namespace vido::framed
