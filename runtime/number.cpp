#include "runtime/number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace rt {

namespace {

constexpr int kMaxDecimals = 15;

// Shortest round-trip digits of |v| as mantissa digits and a decimal exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros, at least one digit
    int pointPos = 0;    // digits before the decimal point (may be <= 0 or > size)
};

Decimal ToDecimal(double v) {
    Decimal d;
    d.negative = std::signbit(v) && v != 0.0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = std::stoi(s.substr(e + 1));
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    d.digits = mant;
    d.pointPos = exp + 1;
    return d;
}

}  // namespace

int ShortestDecimals(double v) {
    if (!std::isfinite(v) || v == 0.0) return 0;
    Decimal d = ToDecimal(v);
    // strip trailing zeros of the mantissa
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    int frac = int(d.digits.size()) - d.pointPos;
    return std::clamp(frac, 0, kMaxDecimals);
}

Number::Number(double v) : v_(v), dec_(ShortestDecimals(v)) {}
Number::Number(double v, int decimals) : v_(v), dec_(std::clamp(decimals, 0, kMaxDecimals)) {}

Number operator+(Number a, Number b) { return Number(a.v_ + b.v_, std::max(a.dec_, b.dec_)); }
Number operator-(Number a, Number b) { return Number(a.v_ - b.v_, std::max(a.dec_, b.dec_)); }
Number operator*(Number a, Number b) { return Number(a.v_ * b.v_, std::min(a.dec_ + b.dec_, 9)); }
Number operator/(Number a, Number b) {
    double q = b.v_ == 0.0 ? 0.0 : a.v_ / b.v_;
    return Number(q, std::max({a.dec_, b.dec_, 2}));
}

double Round(double v, int decimals) {
    if (!std::isfinite(v)) return v;
    decimals = std::clamp(decimals, -15, kMaxDecimals);
    Decimal d = ToDecimal(v);
    // digits kept: those before the place of 10^-decimals
    int keep = d.pointPos + decimals;
    if (keep >= int(d.digits.size())) return v;  // already exact at that precision
    if (keep < 0) return 0.0;
    std::string kept = d.digits.substr(0, keep);
    if (kept.empty()) kept = "0";
    if (d.digits[keep] >= '5') {  // half away from zero: add one unit in the last kept place
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[i];
    }
    // the result is kept * 10^-decimals
    std::string text = kept + "e" + std::to_string(-decimals);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return d.negative ? -out : out;
}

std::int64_t Hundredths(double v) {
    return static_cast<std::int64_t>(std::llround(Round(v, 2) * 100.0));
}

bool MoneyEqual(double a, double b) { return Hundredths(a) == Hundredths(b); }

std::string NTRIM(const Number& n) {
    double v = n.value();
    if (!std::isfinite(v)) return "0";
    int dec = n.decimals();
    double r = Round(v, dec);
    // Room for any double: 309 whole digits, the sign, the point and the decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
    if (res.ec != std::errc()) return "0";
    std::string s(buf, res.ptr);
    if (s == "-0" ||
        (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1);  // no negative zero
    return s;
}

std::string Str(double v, int len, int decimals) {
    Number n(v, decimals);
    std::string s = NTRIM(n);
    if (int(s.size()) > len) return std::string(std::max(len, 0), '*');
    return std::string(len - s.size(), ' ') + s;
}

Number ParseNumber(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t') t += (c == ',' ? '.' : c);
    double v = 0.0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || t.empty()) return Number(0.0, 0);
    int dec = 0;
    auto dot = t.find('.');
    if (dot != std::string::npos && t.find_first_of("eE") == std::string::npos) {
        auto end = dot + 1;
        while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
        dec = int(end - dot - 1);
    } else if (t.find_first_of("eE") != std::string::npos) {
        dec = ShortestDecimals(v);
    }
    return Number(v, dec);
}

}  // namespace rt
