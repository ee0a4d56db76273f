/*
 * Works out the next user code from the highest existing one, either from a given string through
 * NextUserCode or from the database through ReadNextUserCode.
 */
#include "vido/master/usercode.h"

#include "relata/pgquery.h"
#include "runtime/text.h"

namespace vido {

std::optional<std::string> NextUserCode(std::string_view highest) {
    long value = 0;
    for (char c : highest) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 99) return std::nullopt;
    }
    // Digits are read up to the first non-digit. Examples: "07" gives "08", "" gives "01", and
    // "99" or "123" give nullopt.
    if (value >= 99) return std::nullopt;
    return rt::PadL(std::to_string(value + 1), 2, '0');
}

UserCodeRead ReadNextUserCode() {
    constexpr int kTuplesOk = 2;  // PGRES_TUPLES_OK
    auto res = relata::PGUSE(nullptr, kUserMaxCode);
    const bool read = res && res->ResultStatus() == kTuplesOk;
    std::string highest;
    if (read && res->Exist()) {
        res->GoTop();
        highest = res->Get("sifra").Text();
    }
    // The result is closed on both paths before the outcome is returned.
    relata::PGCLOSE(res);
    if (!read) return {};
    return {true, NextUserCode(highest)};
}

}  // namespace vido
