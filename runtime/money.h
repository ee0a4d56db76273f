#pragma once
// Money as whole para (hundredths of a dinar) in a signed 64-bit count. Line amounts,
// totals, payments and everything sent to a device are computed with it; a double meets
// money only where the value runtime hands one over, and is rounded on the way in.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/number.h"

namespace rt {

class Value;

class Money {
public:
    constexpr Money() = default;
    static constexpr Money FromPara(std::int64_t para) { return Money(para); }
    // Rounded half away from zero to the nearest para on the decimal value of v (exact for
    // every amount below 10^13).
    static Money FromNumber(double v);
    // A number, a numeric text or NIL (0) as the value runtime holds it. A number read from
    // a numeric column is rounded to the nearest para (exact below 10^13).
    static Money FromValue(const Value& v);
    // The text of a numeric column as the server writes it ("-1234.5650"): rounded half
    // away from zero on its decimal digits, exact at any length that fits; nullopt for
    // anything else (NaN, an empty text, an amount beyond the 64-bit count).
    static std::optional<Money> FromNumeric(std::string_view text);
    // quantity × price rounded half away from zero to para, computed on the decimal digits
    // of the quantity (1.0004 × 500.00 = 500.20), never through a binary product.
    static Money Times(double quantity, Money price);
    // "12.50", "-3,25", "1500": at most two decimals, nothing else but a sign; nullopt
    // for anything else.
    static std::optional<Money> Parse(std::string_view text);

    constexpr std::int64_t Para() const { return para_; }
    // For the value runtime's edge only: the amount as a number with two decimals.
    double ToDouble() const { return double(para_) / 100.0; }
    Number ToNumber() const { return Number(ToDouble(), 2); }
    // Two decimals, "." as the point, a leading "-" when negative: "1234.50", "-0.05".
    std::string Text() const;

    constexpr bool IsZero() const { return para_ == 0; }
    constexpr Money operator-() const { return Money(-para_); }
    constexpr Money& operator+=(Money o) {
        para_ += o.para_;
        return *this;
    }
    constexpr Money& operator-=(Money o) {
        para_ -= o.para_;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return Money(a.para_ + b.para_); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.para_ - b.para_); }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t para) : para_(para) {}
    std::int64_t para_ = 0;
};

}  // namespace rt
