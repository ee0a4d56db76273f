#pragma once
// Numbers as the program carries them: a double plus the count of decimals it carries,
// so text conversion (NTRIM) writes "12.500" for a value read as 12.500.

#include <cstdint>
#include <string>

namespace rt {

class Number {
public:
    Number() = default;
    // Decimals are taken from the shortest text that reads back as v (1.5 -> 1, 12.0 -> 0).
    Number(double v);  // NOLINT(google-explicit-constructor): numbers convert freely
    Number(double v, int decimals);
    Number(int v) : v_(v), dec_(0) {}                // NOLINT
    Number(long v) : v_(double(v)), dec_(0) {}       // NOLINT
    Number(long long v) : v_(double(v)), dec_(0) {}  // NOLINT

    double value() const { return v_; }
    int decimals() const { return dec_; }
    operator double() const { return v_; }  // NOLINT

    // Arithmetic keeps the decimals the way the runtime does: + and - the larger count,
    // * the sum (at most 9), / the larger count but at least 2.
    friend Number operator+(Number a, Number b);
    friend Number operator-(Number a, Number b);
    friend Number operator*(Number a, Number b);
    friend Number operator/(Number a, Number b);
    Number operator-() const { return Number(-v_, dec_); }

private:
    double v_ = 0.0;
    int dec_ = 0;
};

// Count of fractional digits in the shortest round-trip text of v (at most 15).
int ShortestDecimals(double v);

// Rounds half away from zero on the decimal value: Round(2.675, 2) == 2.68 although the
// double is 2.67499999...
double Round(double v, int decimals);

// Whole hundredths of a money amount, rounded as Round(v, 2). Amounts that decide anything
// are compared this way, never as raw doubles.
std::int64_t Hundredths(double v);
bool MoneyEqual(double a, double b);

// Decimal text: no blanks, "." as the point, integral numbers without one, fractional
// numbers with exactly the decimals they carry.
std::string NTRIM(const Number& n);

// Fixed-width decimal text right-aligned in len characters (the runtime's Str()); a value
// that does not fit gives len asterisks.
std::string Str(double v, int len = 10, int decimals = 0);

// Reads a decimal text ("12.500", " -3,25" with a comma, "1e3"); the count of decimals
// follows the text. Invalid text reads as 0.
Number ParseNumber(const std::string& text);

}  // namespace rt
