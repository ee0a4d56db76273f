#include "vido/fiscal/fpgrowth.h"

namespace vido {

FpTook FpTookByGrowth(rt::Money before, rt::Money step, rt::Money now) {
    // A step of nothing leaves the sum as it was either way.
    if (step.IsZero()) return FpTook::Unknown;
    if (now == before + step) return FpTook::Yes;
    return now == before ? FpTook::No : FpTook::Unknown;
}

}  // namespace vido
