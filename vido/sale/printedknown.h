#pragma once
// What the device could not tell about a noted receipt, settled where the program itself
// knows: a driver that records each sale command before sending it, with nothing recorded for
// the receipt, sent nothing of it (the device refused to open it, say), so nothing of it was
// printed and there is nothing to ask the cashier.

#include "vido/shell/tfpdriver.h"

namespace vido {

struct PendingReceipt;

// told: what the device said (TFpDriver::Printed); No in place of Unknown where nothing of
// the receipt was sent.
FpPrinted KnownPrinted(const TFpDriver* fp, const PendingReceipt& p, FpPrinted told);

}  // namespace vido
