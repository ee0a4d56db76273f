/*
 * Pairs each sale line with its row index, then finds which beginning of the noted commands an
 * open receipt holds by walking the beginnings in order and summing their amounts.
 */
#include "vido/fiscal/fpheldlines.h"

#include <algorithm>

namespace vido {

std::vector<FpAckedLine> FpSaleLines(const std::vector<FpLine>& lines) {
    std::vector<FpAckedLine> sale;
    sale.reserve(lines.size());
    for (std::size_t row = 0; row < lines.size(); ++row)
        sale.push_back({lines[row].plu, lines[row].kol, lines[row].cena, row});
    return sale;
}

std::optional<std::size_t> FpHeldLines(const std::vector<FpAckedLine>& noted,
                                       const std::vector<FpAckedLine>& sale, rt::Money total,
                                       int count, std::size_t least) {
    std::optional<std::size_t> held;
    rt::Money sum;
    // k runs over every beginning length, the empty one included; the walk ends at the first noted
    // command that differs from the sale's.
    for (std::size_t k = 0; k <= noted.size(); ++k) {
        if (k > 0) {
            if (k > sale.size() || !(noted[k - 1] == sale[k - 1])) break;
            sum += noted[k - 1].Amount();
        }
        // A beginning shorter than least (capped at the noted count) is skipped, and so is one
        // whose sum is not total.
        if (k < std::min(least, noted.size()) || sum != total) continue;
        if (count >= 0 && std::size_t(count) != k) continue;
        // A second match leaves nothing: for example, a first line of amount zero makes beginnings
        // 0 and 1 sum alike.
        if (held) return std::nullopt;
        held = k;
    }
    return held;
}

}  // namespace vido
