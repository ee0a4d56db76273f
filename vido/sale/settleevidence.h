#pragma once
// What a settlement of a noted receipt decides on, read once before anything is decided: the
// note with its payment parts, the document's lines, and the device's answer about the
// receipt (asked once: a question to a silent device costs a whole limit, and some devices
// tell what they know of the last receipt only once).

#include <optional>
#include <vector>

#include "vido/sale/beginnings.h"

namespace vido {

class TFpDriver;

// The document's lines as the cashier reads them, in entry order; nothing when they could
// not be read.
std::optional<std::vector<BeginningLine>> DocumentLines(const PendingReceipt& p);

// The evidence of the note p: fp (none: no device) is asked about the receipt only when ask is
// set and the document's lines were read.
SettleEvidence LoadEvidence(TFpDriver* fp, const PendingReceipt& p, bool ask = true);

}  // namespace vido
