#pragma once
// How much of a document a receipt left open on the device already holds. A receipt stopped
// while its lines were sent (silence, a lost reply, the program ended) goes on after the
// lines the device took only when they are exactly the document's first ones; selling onto
// any other receipt would print a line twice or another sale's lines.

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpreceiptlines.h"

namespace vido {

// The amounts of the lines (or sale commands) as the device prices them, in the order sent.
std::vector<rt::Money> FpLineAmounts(const std::vector<FpLine>& lines);

// How many of the first amounts the device's open receipt holds, from its total and, where
// the device tells it, its line count (below 0: not told). Nothing when no beginning gives
// that total, or when several do and the count does not tell them apart: not this
// document's receipt.
std::optional<std::size_t> FpHeldLines(const std::vector<rt::Money>& amounts, rt::Money total,
                                       int count = -1);

}  // namespace vido
