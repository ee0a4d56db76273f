#pragma once
// A held receipt's note as a stop leaves it: the first `sent` sale commands recorded as sent,
// the first `acked` of them as acknowledged. The matcher's cases: the device holds lines 1-2 of
// three, the note lags it by what a lost reply or a refused record leaves behind.

#include <cstddef>
#include <string>
#include <vector>

namespace vt {

struct HeldBeginningCase {
    const char* name;
    std::size_t sent, acked;  // what the note keeps of the commands sent and acknowledged
    bool resumed;             // the device's amount picks a beginning of the sent commands
};

// The sale: Mleko 1 x 120.00, Hleb 2 x 45.00, Jaja 1 x 310.00 (article, quantity, price).
struct HeldSaleLine {
    const char *sifra, *kol, *cena;
};
inline constexpr HeldSaleLine kHeldSale[] = {
    {"000001", "1", "120"}, {"000002", "2", "45"}, {"000003", "1", "310"}};

// 2 of 3 lines sent, the device's amount that of lines 1-2, acknowledgements lagging; and a
// note that sent only line 1, whose beginnings none come to the device's amount.
inline const std::vector<HeldBeginningCase>& HeldBeginningCases() {
    static const std::vector<HeldBeginningCase> cases = {
        {"2 sent, 2 acknowledged", 2, 2, true},     {"2 sent, 1 acknowledged", 2, 1, true},
        {"2 sent, none acknowledged", 2, 0, true},  {"3 sent, none acknowledged", 3, 0, true},
        {"1 sent, none acknowledged", 1, 0, false},
    };
    return cases;
}

// The statements that cut dokId's note down to the case's commands.
inline std::string HeldBeginningSql(const std::string& dokId, const HeldBeginningCase& c) {
    return "delete from vido_fiskal_sent where dokid='" + dokId +
           "' and red>=" + std::to_string(c.sent) + ";\ndelete from vido_fiskal_ack where dokid='" +
           dokId + "' and red>=" + std::to_string(c.acked) + ";\n";
}

}  // namespace vt
