/*
 * Converts between a twelve-digit document number and the whole number it reads as, padding with
 * zeros on the way back so that the two convert back and forth.
 */
#include "vido/fiscal/fpdokmark.h"

#include <algorithm>
#include <cctype>

namespace vido {

namespace {

constexpr std::size_t kIdDigits = 12;

}  // namespace

long long FpDokMark(const std::string& dokId) {
    const bool digits = dokId.size() == kIdDigits &&
                        std::all_of(dokId.begin(), dokId.end(),
                                    [](char c) { return std::isdigit((unsigned char)c) != 0; });
    return digits ? std::stoll(dokId) : -1;
}

std::string FpMarkDokId(long long mark) {
    std::string digits = std::to_string(mark);
    // A negative mark, or one longer than twelve digits, names no document.
    if (mark < 0 || digits.size() > kIdDigits) return "";
    // Pads on the left with zeros: mark 42 becomes "000000000042".
    return std::string(kIdDigits - digits.size(), '0') + digits;
}

}  // namespace vido
