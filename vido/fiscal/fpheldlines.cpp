#include "vido/fiscal/fpheldlines.h"

namespace vido {

std::vector<rt::Money> FpLineAmounts(const std::vector<FpLine>& lines) {
    std::vector<rt::Money> amounts;
    amounts.reserve(lines.size());
    for (const FpLine& line : lines) amounts.push_back(rt::Money::Times(line.kol, line.cena));
    return amounts;
}

std::optional<std::size_t> FpHeldLines(const std::vector<rt::Money>& amounts, rt::Money total,
                                       int count) {
    if (count > int(amounts.size())) return std::nullopt;
    std::optional<std::size_t> held;
    rt::Money sum;
    for (std::size_t k = 0;; ++k) {
        const bool counted = count < 0 || std::size_t(count) == k;
        if (counted && sum == total) {
            // A line of 0 (or one taken back by a negative one) gives two beginnings the same
            // total: which of them the device holds cannot be told.
            if (held) return std::nullopt;
            held = k;
        }
        if (k == amounts.size()) break;
        sum += amounts[k];
    }
    return held;
}

}  // namespace vido
