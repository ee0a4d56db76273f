#pragma once
// Whether a receipt was printed, told by a figure of the device that grows by the amount of
// every receipt it closes (its day's takings): the figure read before the receipt began
// (the mark) against the figure now. Only what the device shows counts; anything else is
// left to the cashier.

#include <functional>
#include <optional>

#include "runtime/money.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

// open: whether the device holds a receipt open, nullopt when it did not say. takingsNow:
// reads the figure now, -1 when unreadable; not asked while the answer is already known.
// Still open: not printed yet, though closing it may print it (Open). Unchanged: not
// printed. Grown by exactly the amount: printed. Grown by anything else (another receipt, a
// day report between): unknown.
FpPrinted FpPrintedByTakings(std::optional<bool> open, long long mark,
                             const std::function<long long()>& takingsNow, rt::Money amount);

}  // namespace vido
