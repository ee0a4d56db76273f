/*
 * Maps a decimal count to a fixed picture and formats values by it, or by printf width and
 * precision for the result left in the entry.
 */
#include "vido/keyboard/calcpicture.h"

#include <array>
#include <cstdio>

#include "platform/gui/picture.h"
#include "runtime/number.h"

namespace vido {

namespace {
constexpr int kWidth = 14;
}  // namespace

const std::string& CalcPicture(int decimals) {
    static const std::array<std::string, 5> pictures = {
        "99,999,999,999", "9999,999,999.9", "999,999,999.99", "99,999,999.999", "9,999,999.9999"};
    // A count outside 0 to 4 falls back to index 2, so the array is never indexed out of range.
    return pictures[decimals >= 0 && decimals <= 4 ? decimals : 2];
}

std::string CalcFormat(double v, int decimals) {
    return platform::TransformNumber(v, CalcPicture(decimals));
}

std::string CalcResultText(double v, int decimals) {
    double r = rt::Round(v, decimals);
    // A negative zero compares equal to 0, and this stores a positive one: -0.001 at 2 decimals
    // prints 0.00.
    if (r == 0) r = 0;  // no "-0.00"
    char buf[400];
    // The width is only a minimum: a wider number keeps every digit.
    std::snprintf(buf, sizeof buf, "%*.*f", kWidth, decimals, r);
    return buf;
}

}  // namespace vido
