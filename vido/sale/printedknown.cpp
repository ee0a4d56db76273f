#include "vido/sale/printedknown.h"

#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_settle.h"

namespace vido {

FpPrinted KnownPrinted(const TFpDriver* fp, const PendingReceipt& p, FpPrinted told) {
    if (told != FpPrinted::Unknown || !fp || !fp->WritesAhead()) return told;
    // An unanswered count is no proof.
    return NoteSentNothing(p.kid, p.dokid).value_or(false) ? FpPrinted::No : told;
}

}  // namespace vido
