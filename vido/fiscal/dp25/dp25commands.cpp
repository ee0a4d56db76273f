/*
 * Formats the data parts of DP 25 commands from PLUs, quantities, money and names, without any
 * device access.
 */
#include "vido/fiscal/dp25/dp25commands.h"

#include <cmath>
#include <cstdio>

#include "runtime/number.h"
#include "runtime/text.h"

namespace vido::dp25 {

std::string SaleLineData(long long plu, double quantity) {
    // -2.5 gives 2500: the sign is taken from quantity itself.
    const long long milli = std::llround(std::fabs(rt::Round(quantity, 3)) * 1000.0);
    if (plu == 0 || milli == 0) return "";
    std::string data = std::string("S") + (quantity > 0 ? "+" : "-") + std::to_string(plu);
    // A quantity of exactly 1 drops "*1.000"; a return of one still writes it.
    if (milli == 1000 && quantity > 0) return data;
    char buf[40];
    // 2500 gives "*2.500".
    std::snprintf(buf, sizeof buf, "*%lld.%03lld", milli / 1000, milli % 1000);
    return data + buf;
}

std::string PaymentData(char kind, rt::Money amount) { return kind + amount.Text(); }

std::string SizedName(std::string_view name) {
    return rt::PadR(rt::Left(rt::AllTrim(name), kNameWidth), kNameWidth);
}

std::string PluAddData(std::string_view taxLetter, long long plu, rt::Money price,
                       std::string_view deviceName) {
    return "P" + std::string(taxLetter) + std::to_string(plu) + "," + price.Text() + "," +
           std::string(deviceName);
}

std::string DepositData(rt::Money amount) { return amount.Text(); }

std::string OpenReceiptData(std::string_view password) {
    return "1;" + std::string(password) + ",1";
}

}  // namespace vido::dp25
