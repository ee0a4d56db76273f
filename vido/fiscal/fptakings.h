#pragma once
// Whether a receipt was printed, told by a figure of the device that grows by the amount of
// every receipt it closes (its day's takings): the figure read before the receipt began
// (the mark) against the figure now. Only what the device shows counts; anything else is
// left to the cashier, and a device that does not answer tells nothing at all.

#include <functional>

#include "runtime/money.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

// The device's answer to whether it holds a receipt open.
enum class FpOpenState { Closed, Open, Refused, Silent };
// The answer of a state query: answered with the receipt open or not, else refused (the
// device answered with an error) or silent.
FpOpenState FpOpenStateOf(bool answered, bool refused, bool open);

// state: the device's answer about an open receipt. takingsNow: reads the figure now, as
// ReceiptMark does (kMarkSilent, kMarkUnread, -1 when it does not tell it); not asked while
// the answer is already known. Still open: not printed yet, though closing it may print it
// (Open). Unchanged: not printed. Grown by exactly the amount: printed. Grown by anything
// else (another receipt, a day report between): the growth, for the beginnings to be matched
// against.
FpLastReceipt FpReceiptByTakings(FpOpenState state, long long mark,
                                 const std::function<long long()>& takingsNow, rt::Money amount);

}  // namespace vido
