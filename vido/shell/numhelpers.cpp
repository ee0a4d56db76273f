/*
 * Converts whole numbers to and from base-2 and base-16 digit texts and little-endian byte
 * strings. Digits and NUMTOBYTE take the whole part through WholePart, clamped to unsigned 64
 * bits. ReadDigits and BYTETONUM fold a text back into that width and read the result as signed.
 */
#include "vido/shell/numhelpers.h"

#include <cmath>
#include <cstdint>

#include "runtime/text.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

// Whole part of a non-negative number, saturated to 64 bits (no caller goes near that).
std::uint64_t WholePart(double value) {
    double w = std::trunc(value);
    // !(w > 0) is also true for NaN, so NaN, zero and negatives all give 0 instead of reaching the
    // cast.
    if (!(w > 0)) return 0;
    if (w >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(w);
}

std::string Digits(double value, unsigned base) {
    // The test is made on the truncated value, so -0.5 truncates to -0.0, passes, and gives "0"
    // rather than the empty text.
    if (std::trunc(value) < 0) return {};
    std::uint64_t n = WholePart(value);
    if (n == 0) return "0";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    while (n > 0) {
        // Remainders come out least significant first, so each digit is put in front: 6 in base 2
        // builds "0", then "10", then "110".
        out.insert(out.begin(), kDigits[n % base]);
        n /= base;
    }
    return out;
}

// The value a single character stands for when it begins a number: its digit, else 0.
unsigned CharValue(char32_t c) { return c >= U'0' && c <= U'9' ? unsigned(c - U'0') : 0; }

long long ReadDigits(std::string_view digits, unsigned base, bool hexLetters) {
    std::uint64_t sum = 0;  // wraps rather than overflows on absurd lengths
    for (char32_t c : rt::Decode(digits)) {
        // Letters count only in hex mode, so in binary 'A' reads as 0 while '2' still reads as 2:
        // "12" gives 1*2+2 = 4.
        unsigned v = hexLetters && c >= U'A' && c <= U'F' ? unsigned(c - U'A' + 10) : CharValue(c);
        sum = sum * base + v;
    }
    return static_cast<long long>(sum);
}

}  // namespace

std::string DECTOBIN(double value) { return Digits(value, 2); }

long long BINTODEC(std::string_view digits) { return ReadDigits(digits, 2, false); }

std::string DECTOHEX(double value, int bytes) {
    std::string hex = Digits(value, 16);
    if (bytes > 0 && hex.size() < std::size_t(bytes) * 2)
        hex.insert(0, std::size_t(bytes) * 2 - hex.size(), '0');
    return hex;
}

long long HEXTODEC(std::string_view digits) { return ReadDigits(digits, 16, true); }

std::string STRTOHEX(std::string_view text, int bytes) {
    return DECTOHEX(STRTONUM(text).value(), bytes);
}

std::string HEXTOSTR(std::string_view digits) { return NTRIM(rt::Number(HEXTODEC(digits))); }

std::string NUMTOBYTE(double value, int bytes) {
    std::uint64_t n = std::trunc(value) < 0 ? 0 : WholePart(value);
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(i < 8 ? (n >> (8 * i)) & 0xFF : 0);
    }
    return out;
}

long long BYTETONUM(std::string_view bytes) {
    std::uint64_t sum = 0;
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        sum = (sum << 8) | static_cast<unsigned char>(*it);
    return static_cast<long long>(sum);
}

}  // namespace vido
