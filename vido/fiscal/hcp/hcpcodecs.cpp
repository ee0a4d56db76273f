/*
 * Converts between HCP wire bytes and program values: unsigned integers least significant byte
 * first, amounts rounded to whole units, times as milliseconds since 2000 shifted by the device's
 * summer-time offset, digit texts in bases 2 and 16, and fixed-width reply fields. Extract walks a
 * field list and reads each field's bytes through ByteToNum or ByteToDat, and ByteToDat asks
 * SummerTime about the date the caller passes. No state is shared, so each result depends only on
 * the arguments.
 */
#include "vido/fiscal/hcp/hcpcodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vido::hcp {

namespace {

constexpr long long kHourMs = 60LL * 60 * 1000;
constexpr long long kDayMs = 24 * kHourMs;

rt::Date Epoch() { return rt::Date::FromYmd(2000, 1, 1); }

// The last Sunday of the month (March or October) of year.
rt::Date LastSunday(int year, int month) {
    // Day 31 exists in both March and October, so the walk back starts from the month's last day;
    // DayOfWeek 1 is taken as Sunday.
    rt::Date d = rt::Date::FromYmd(year, month, 31);
    while (d.DayOfWeek() != 1) d = d - 1;
    return d;
}

// Collects digits least significant first, then reverses them; e.g. 6 in base 2 collects "011" and
// returns "110". Base must not exceed 16.
std::string Digits(unsigned long long value, unsigned base) {
    if (value == 0) return "0";
    std::string out;
    for (; value > 0; value /= base) out += "0123456789ABCDEF"[value % base];
    std::reverse(out.begin(), out.end());
    return out;
}

// Only upper-case A..F and 0..9 add their value; any other character adds 0.
long long Read(std::string_view text, long long base) {
    long long sum = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= 'A' && c <= 'F') digit = 10 + (c - 'A');
        else if (c >= '0' && c <= '9') digit = c - '0';
        // Returns -1 before sum * base + digit could pass the long long maximum.
        if (sum > (std::numeric_limits<long long>::max() - digit) / base) return -1;
        sum = sum * base + digit;
    }
    return sum;
}

// Pads to at least two digits; larger numbers keep all their digits.
std::string TwoDigits(long long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", n);
    return buf;
}

}  // namespace

std::string NumToByte(int bytes, double value) {
    std::string out(std::size_t(std::max(bytes, 0)), '\0');
    // Zero, negative and NaN values all fail this test and give all-zero bytes.
    if (!(value > 0)) return out;
    // The cap at 1.8e19 stays below the unsigned 64-bit maximum; e.g. 258.9 in 2 bytes truncates
    // to 258 and is written 02 01, and bytes past the eighth come out zero.
    auto whole = static_cast<unsigned long long>(std::trunc(std::min(value, 1.8e19)));
    for (char& b : out) {
        b = char(whole & 0xFF);
        whole >>= 8;
    }
    return out;
}

unsigned long long ByteToNum(std::string_view bytes) {
    unsigned long long value = 0;
    // Walks from the last byte to the first, so the first byte ends least significant: 02 01 gives
    // 258. Of more than eight bytes only the first eight count.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

long long NumToInt(double value) {
    // Rounding to hundredths first absorbs float error before the truncation drops the fraction.
    double hundredths = std::round(value * 100);  // half away from zero
    return static_cast<long long>(std::trunc(hundredths / 100));
}

std::string DatToByte(int bytes, const rt::Date& date) {
    // Days since 2000 times milliseconds per day; a date before 2000 gives a negative product,
    // which NumToByte writes as zeros.
    return NumToByte(bytes, double(date - Epoch()) * double(kDayMs));
}

bool SummerTime(const rt::Date& today) {
    // An empty date counts as outside summer time.
    if (today.IsEmpty()) return false;
    return today >= LastSunday(today.Year(), 3) && today < LastSunday(today.Year(), 10);
}

std::pair<rt::Date, std::string> ByteToDat(std::string_view bytes, const rt::Date& today) {
    // The offset is added before splitting, so 0 ms outside summer gives 01.01.2000 and
    // "01:00:00", and a time late in the day can roll into the next date.
    unsigned long long ms = ByteToNum(bytes) + kHourMs * (SummerTime(today) ? 2 : 1);
    auto days = static_cast<int>(ms / kDayMs);
    ms %= kDayMs;
    auto hours = static_cast<long long>(ms / kHourMs);
    ms %= kHourMs;
    auto minutes = static_cast<long long>(ms / 60000);
    auto seconds = static_cast<long long>(ms % 60000 / 1000);
    return {Epoch() + days, TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds)};
}

std::string DecToHex(long long value) {
    return value < 0 ? "" : Digits(static_cast<unsigned long long>(value), 16);
}

long long HexToDec(std::string_view hex) { return Read(hex, 16); }

std::string DecToBin(long long value) {
    return value < 0 ? "" : Digits(static_cast<unsigned long long>(value), 2);
}

long long BinToDec(std::string_view bin) {
    long long sum = 0;
    for (char c : bin) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
        // Digits 2..9 are added as they are, so "12" reads as 1 * 2 + 2 = 4.
        if (sum > (std::numeric_limits<long long>::max() - digit) / 2) return -1;
        sum = sum * 2 + digit;
    }
    return sum;
}

// Reverses the order of the bytes.
std::string SwpStr(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

rt::Array Extract(std::string_view data, const std::vector<Field>& fields, const rt::Date& today) {
    rt::Array values;
    std::size_t at = 0;
    for (const Field& f : fields) {
        // substr from min(at, size) gives a short or empty view once data runs out, so a missing
        // number reads as 0.
        std::string_view bytes = data.substr(std::min(at, data.size()), std::size_t(f.width));
        // `at` advances by the full width even past the end of data, and a negative width leaves
        // it where it is.
        at += std::size_t(std::max(f.width, 0));
        if (f.type == "C") {
            values.emplace_back(std::string(bytes));
        } else if (f.type == "N") {
            // Scales by 10 to the decimals: bytes worth 12345 with 2 decimals give 123.45.
            double scale = std::pow(10.0, f.decimals);
            values.push_back(rt::Value::Num(double(ByteToNum(bytes)) / scale, f.decimals));
        } else if (f.type == "D") {
            auto [date, time] = ByteToDat(bytes, today);
            // A "D" field becomes a two-element list of the date and the "HH:MM:SS" text.
            values.push_back(rt::Value::List({date, time}));
        }
    }
    return values;
}

}  // namespace vido::hcp
