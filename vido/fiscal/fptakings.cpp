/*
 * Decides whether a receipt was printed. FpOpenStateOf folds a state query's reply into one of
 * four states. FpReceiptByTakings reads the takings figure only when the receipt is reported
 * closed and a mark was read before it began.
 */
#include "vido/fiscal/fptakings.h"

namespace vido {

FpOpenState FpOpenStateOf(bool answered, bool refused, bool open) {
    if (!answered) return refused ? FpOpenState::Refused : FpOpenState::Silent;
    return open ? FpOpenState::Open : FpOpenState::Closed;
}

FpLastReceipt FpReceiptByTakings(FpOpenState state, long long mark,
                                 const std::function<long long()>& takingsNow, rt::Money amount) {
    switch (state) {
        case FpOpenState::Silent: return {FpPrinted::Silent};
        case FpOpenState::Refused: return {FpPrinted::Unknown};
        case FpOpenState::Open: return {FpPrinted::Open};
        case FpOpenState::Closed: break;
    }
    // A negative mark means no usable figure was read before the receipt, so there is nothing to
    // compare against.
    if (mark < 0) return {FpPrinted::Unknown};
    const long long now = takingsNow();
    if (now == TFpDriver::kMarkSilent) return {FpPrinted::Silent};
    if (now < 0) return {FpPrinted::Unknown, std::nullopt, true};
    if (now == mark) return {FpPrinted::No, rt::Money()};
    // Example: a mark of 150000 and a reading of 162050 give a growth of 12050 para. That is Yes
    // when it equals the amount, otherwise Unknown carrying the growth.
    const rt::Money grown = rt::Money::FromPara(now - mark);
    if (grown == amount) return {FpPrinted::Yes, grown};
    // Fallen (a new day): nothing it shows belongs to the receipt.
    return {FpPrinted::Unknown, now > mark ? std::optional<rt::Money>(grown) : std::nullopt};
}

}  // namespace vido
