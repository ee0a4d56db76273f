/*
 * Converts doubles, value-runtime values and decimal texts into the para count that Money holds,
 * multiplies a quantity by a price on decimal digits, and writes a count back as text. FromValue
 * picks a path by the value's kind: first the strict Parse, then the server's numeric format, then
 * the lenient ParseNumber. FromNumeric and Parse both collect whole and fractional digits
 * separately and pass them to ParaOf, which refuses any sum beyond the 64-bit count.
 */
#include "runtime/money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "runtime/value.h"

namespace rt {

namespace {

// This is the largest whole part for which whole*100 cannot overflow, and both parsers stop as
// soon as a digit pushes whole past it.
constexpr std::int64_t kMaxWhole = INT64_MAX / 100;  // whole dinars that may still fit

// whole dinars and para as one count; nullopt when it does not fit.
std::optional<std::int64_t> ParaOf(std::int64_t whole, std::int64_t para) {
    // Testing whole first keeps whole*100 from overflowing in the second test. INT64_MAX -
    // kMaxWhole*100 is 7, so at kMaxWhole a para of 7 fits and 99 does not.
    if (whole > kMaxWhole || para > INT64_MAX - whole * 100) return std::nullopt;
    return whole * 100 + para;
}

}  // namespace

Money Money::FromNumber(double v) {
    // NaN and infinities become zero instead of reaching Hundredths.
    if (!std::isfinite(v)) return Money();
    return Money(Hundredths(v));
}

Money Money::FromValue(const Value& v) {
    if (v.IsNumber()) return FromNumber(v.Double());
    if (v.IsText()) {
        // The order matters. Parse takes a comma and at most two decimals, FromNumeric takes the
        // server's longer decimals, and ParseNumber reads anything else, including invalid text,
        // which it reads as 0.
        if (auto m = Parse(v.Text())) return *m;
        if (auto m = FromNumeric(v.Text())) return *m;
        return FromNumber(ParseNumber(v.Text()).value());
    }
    return Money();
}

std::optional<Money> Money::FromNumeric(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0, frac = 0;
    // The value -1 means no point has been seen yet. After the point, decimals counts every
    // fractional digit, even those past the third, which are ignored.
    int decimals = -1;
    bool digits = false, up = false;
    for (char c : text) {
        if (c == '.') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        if (decimals < 0) {
            whole = whole * 10 + (c - '0');
            if (whole > kMaxWhole) return std::nullopt;
        } else if (++decimals <= 2) {
            frac = frac * 10 + (c - '0');
        } else if (decimals == 3) {
            up = c >= '5';  // half away from zero: the third decimal decides alone
        }
    }
    if (!digits) return std::nullopt;
    // One decimal means tenths: "3.5" gives frac 5, which is scaled to 50 para.
    if (decimals == 1) frac *= 10;
    // The rounding carry is added to the para count, so "0.995" gives frac 99 + 1, which is 100
    // para, or 1.00.
    auto para = ParaOf(whole, frac + (up ? 1 : 0));
    if (!para) return std::nullopt;
    return Money(negative ? -*para : *para);
}

Money Money::Times(double quantity, Money price) {
    if (!std::isfinite(quantity) || quantity == 0.0 || price.IsZero()) return Money();
    // Beyond any quantity a receipt holds the digits would not fit the product below.
    if (std::fabs(quantity) >= 1e15) return FromNumber(quantity * price.ToDouble());
    // The shortest decimal text that reads back as the quantity gives its exact digits.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(quantity), std::chars_format::fixed);
    std::string_view text(buf, std::size_t(res.ptr - buf));
    __int128 digits = 0;
    int scale = 0;
    bool afterPoint = false;
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (scale >= 18) break;  // beyond any quantity a receipt holds
        digits = digits * 10 + (c - '0');
        if (afterPoint) ++scale;
    }
    // The magnitudes are multiplied as 128-bit integers. digits holds the quantity times 10^scale,
    // so 1.0004 × 50000 para becomes 10004 × 50000 = 500200000 at scale 4.
    __int128 product = digits * __int128(price.para_ < 0 ? -price.para_ : price.para_);
    __int128 unit = 1;
    // unit is 10^scale and undoes the quantity's decimal shift: (500200000 + 5000) / 10000 gives
    // 50020 para, which is 500.20.
    for (int i = 0; i < scale; ++i) unit *= 10;
    __int128 para = (product + unit / 2) / unit;  // half away from zero on the magnitude
    // The sign is applied only after the magnitude is rounded, which keeps the rounding symmetric
    // about zero.
    bool negative = (quantity < 0) != (price.para_ < 0);
    return Money(std::int64_t(negative ? -para : para));
}

std::optional<Money> Money::Parse(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign, or blanks only, is refused here, while "5." still passes as 5.00.
    if (text.empty()) return std::nullopt;
    std::int64_t whole = 0;
    int decimals = -1;
    std::int64_t frac = 0;
    for (char c : text) {
        // Either a point or a comma is accepted, but only one of them, and only once.
        if (c == '.' || c == ',') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        if (decimals >= 0) {
            // A third decimal is refused here rather than rounded, which is where Parse differs
            // from FromNumeric.
            if (++decimals > 2) return std::nullopt;
            frac = frac * 10 + (c - '0');
        } else {
            whole = whole * 10 + (c - '0');
            if (whole > kMaxWhole) return std::nullopt;
        }
    }
    if (decimals == 1) frac *= 10;
    auto para = ParaOf(whole, frac);
    if (!para) return std::nullopt;
    return Money(negative ? -*para : *para);
}

std::string Money::Text() const {
    // Negating through the unsigned type keeps INT64_MIN representable, because 0 - 2^63 as uint64
    // is 2^63.
    std::uint64_t mag = para_ < 0 ? 0 - std::uint64_t(para_) : std::uint64_t(para_);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", para_ < 0 ? "-" : "",
                  (unsigned long long)(mag / 100), (unsigned long long)(mag % 100));
    return buf;
}

}  // namespace rt
