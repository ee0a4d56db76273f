/*
 * Reads the leading digits of highest, stopping at the first non-digit or once past 99999: "00042"
 * gives "00043", and "" gives "00001".
 */
#include "vido/master/partnercode.h"

#include <cstdio>

namespace vido {

std::optional<std::string> NextPartnerCode(const std::string& highest) {
    long n = 0;
    for (char c : highest) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 99999) break;
    }
    if (n >= 99999) return std::nullopt;
    char code[24];
    std::snprintf(code, sizeof code, "%05ld", n + 1);
    return std::string(code);
}

}  // namespace vido
