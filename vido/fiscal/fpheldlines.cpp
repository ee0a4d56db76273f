#include "vido/fiscal/fpheldlines.h"

namespace vido {

std::vector<FpAckedLine> FpSaleLines(const std::vector<FpLine>& lines) {
    std::vector<FpAckedLine> sale;
    sale.reserve(lines.size());
    for (std::size_t row = 0; row < lines.size(); ++row)
        sale.push_back({lines[row].plu, lines[row].kol, lines[row].cena, row});
    return sale;
}

std::optional<std::size_t> FpHeldLines(const std::vector<FpAckedLine>& acked,
                                       const std::vector<FpAckedLine>& sale, rt::Money total,
                                       int count) {
    const std::optional<std::size_t> held = AckedPrefix(acked, sale);
    if (!held) return std::nullopt;
    if (count >= 0 && std::size_t(count) != *held) return std::nullopt;
    rt::Money sum;
    for (const FpAckedLine& line : acked) sum += line.Amount();
    if (sum != total) return std::nullopt;
    return held;
}

}  // namespace vido
