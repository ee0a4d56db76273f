#include "vido/fiscal/fptakings.h"

namespace vido {

FpPrinted FpPrintedByTakings(std::optional<bool> open, long long mark,
                             const std::function<long long()>& takingsNow, rt::Money amount) {
    if (!open) return FpPrinted::Unknown;
    if (*open) return FpPrinted::Open;
    const long long now = mark < 0 ? -1 : takingsNow();
    if (now < 0) return FpPrinted::Unknown;
    if (now == mark) return FpPrinted::No;
    return now - mark == amount.Para() ? FpPrinted::Yes : FpPrinted::Unknown;
}

}  // namespace vido
