#pragma once
// How much of a document a receipt left open on the device already holds. A receipt stopped
// while its lines were sent (silence, a lost reply, the program ended) goes on after the
// lines the device acknowledged, as its note recorded them, only while the document still
// begins with exactly those lines and the device's own figures are theirs; selling onto any
// other receipt would print a line twice, another sale's lines, or store what was not printed.

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

// The lines as the device sells them (device number, quantity, price), in the order sent.
std::vector<FpAckedLine> FpSaleLines(const std::vector<FpLine>& lines);

// How many of the sale's first lines (or sale commands) the open receipt holds: the noted
// acknowledged ones, when the sale begins with exactly them and the device's total and,
// where the device tells it, its line count (below 0: not told) are theirs. Nothing
// otherwise: not this document's receipt, or its lines changed since.
std::optional<std::size_t> FpHeldLines(const std::vector<FpAckedLine>& acked,
                                       const std::vector<FpAckedLine>& sale, rt::Money total,
                                       int count = -1);

}  // namespace vido
