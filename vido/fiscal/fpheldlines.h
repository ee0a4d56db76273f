#pragma once
// How much of a document a receipt left open on the device already holds. A receipt stopped
// while its lines were sent (silence, a lost reply, the program ended) goes on after the
// beginning of the lines its note recorded as sent that the device's own figures pick, only
// while the document still begins with exactly those lines; selling onto any other receipt
// would print a line twice, another sale's lines, or store what was not printed.

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

// The lines as the device sells them (device number, quantity, price), in the order sent.
std::vector<FpAckedLine> FpSaleLines(const std::vector<FpLine>& lines);

// How many of the sale's first lines (or sale commands) the open receipt holds: the one
// beginning of the noted ones, at least `least` long (those the device acknowledged; all of
// them unless given), that the sale begins with exactly and whose amount and, where the
// device tells it, line count (below 0: not told) are the device's. Nothing otherwise: not
// this document's receipt, its lines changed since, or two beginnings the figures cannot
// tell apart.
inline constexpr std::size_t kAllNoted = std::size_t(-1);
std::optional<std::size_t> FpHeldLines(const std::vector<FpAckedLine>& noted,
                                       const std::vector<FpAckedLine>& sale, rt::Money total,
                                       int count = -1, std::size_t least = kAllNoted);

}  // namespace vido
