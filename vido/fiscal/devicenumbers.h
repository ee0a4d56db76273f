#pragma once
// Numbers read from the files a device program writes, kept to the ranges the program's
// article list holds: anything else (1e300, inf, nan, a negative price) is bad data and
// is refused rather than converted.

#include <optional>
#include <string_view>

namespace vido {

// The largest PLU any of the devices numbers its articles with (13 digits).
inline constexpr long long kMaxDevicePlu = 9'999'999'999'999LL;
// Device tax groups are one or two digits.
inline constexpr long long kMaxDeviceTaxGroup = 99;
// The article list's price column holds up to 9 999 999.99.
inline constexpr double kMaxDevicePrice = 9'999'999.99;
inline constexpr long long kMaxDevicePricePara = 999'999'999LL;
// No receipt or day comes to more than 9 999 999 999.99.
inline constexpr long long kMaxDeviceAmountPara = 999'999'999'999LL;

// A text that is a plain decimal number ("-12.50", spaces around it allowed); none for
// anything else ("1e300", "nan", "0x7f", "12abc", ""): a device's figure is read as written
// or not at all.
std::optional<double> PlainNumber(std::string_view text);
// v when it is a whole number within [lo, hi]; none otherwise (a fraction, nan too): a
// number is never cut to another one.
std::optional<long long> WholeWithin(double v, long long lo, long long hi);
// A whole number as a device wrote it, within [lo, hi]: plain decimal digits, a fraction
// only of zeros ("5", "5.0", "5.000"); none for anything else. Judged on the text, never
// on a double: "4.99999999999999999" is no 5.
std::optional<long long> WholeAsWritten(std::string_view text, long long lo, long long hi);
// An article number of a device's article list as the device wrote it: a plain decimal
// whole number ("12", "12.00") from 0 to kMaxDevicePlu; none for anything else ("5.5",
// "1e1", "-3", "", a number past the range), so that no article is listed under another
// one's number.
std::optional<long long> ListedPlu(std::string_view text);
// A device tax group as the device wrote it: a whole number from 0 to kMaxDeviceTaxGroup.
std::optional<long long> ListedTaxGroup(std::string_view text);
// U+FFFD in UTF-8: what stands for text that did not decode, or for a control character
// that could not be carried.
inline constexpr std::string_view kUndecoded = "\xEF\xBF\xBD";
// True when a name a device gave holds no control character (below 32, or 127) nor
// kUndecoded: such a name is bad data, not a name the cashier can find on the device.
bool ReadableName(std::string_view name);
// v when it lies within [lo, hi]; none otherwise (nan too).
std::optional<double> AmountWithin(double v, double lo, double hi);

}  // namespace vido
