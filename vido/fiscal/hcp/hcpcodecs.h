#pragma once
// Values on the wire of the HCP fiscal printers: unsigned whole numbers least significant
// byte first, amounts scaled to whole hundredths or thousandths, points in time as
// milliseconds since 01.01.2000 00:00, and the fixed-width fields of a reply. Pure
// functions; "today" is always passed in, so the summer-time rule can be tested.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/value.h"

namespace vido::hcp {

// The whole part of value (towards zero) as `bytes` bytes, least significant first;
// a negative value gives zero bytes.
std::string NumToByte(int bytes, double value);
// The unsigned value of the bytes, least significant first; "" gives 0.
unsigned long long ByteToNum(std::string_view bytes);
// Rounded half away from zero to two decimals, then the fraction dropped: 1.15 * 100
// (114.99999999999999) gives 115, 7.8 gives 7, -2.7 gives -2.
long long NumToInt(double value);
// Milliseconds from 01.01.2000 to the start of date, as `bytes` bytes.
std::string DatToByte(int bytes, const rt::Date& date);
// Whether the device's clock runs an hour ahead on `today`: from the last Sunday of March
// to the day before the last Sunday of October of today's year. The rule looks at the
// computer's date, not at the time being read.
bool SummerTime(const rt::Date& today);
// The device's time of the bytes: {date, "HH:MM:SS"}, one hour added, two in summer.
std::pair<rt::Date, std::string> ByteToDat(std::string_view bytes, const rt::Date& today);

// Whole numbers to and from digit texts, most significant first, no leading zeros ("0"
// for 0); a negative number gives "". Reading, upper-case A..F count 10..15 and any other
// character its decimal digit value (a lower-case letter or a non-digit counts 0); a text
// whose number is beyond a long long gives -1.
std::string DecToHex(long long value);
long long HexToDec(std::string_view hex);
std::string DecToBin(long long value);
long long BinToDec(std::string_view bin);
std::string SwpStr(std::string_view text);

// One fixed-width field of a reply: "C" bytes, "N" number with decimals, "D" time.
struct Field {
    int width = 0;
    std::string type;
    int decimals = 0;
};
// The fields read from the start of data, in order; bytes missing at the end read as 0
// ("C" shorter or empty). A field of another type takes its bytes and gives nothing.
rt::Array Extract(std::string_view data, const std::vector<Field>& fields, const rt::Date& today);

}  // namespace vido::hcp
