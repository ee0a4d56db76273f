#pragma once
// While the open receipt's fiscal note stands (the device holds its receipt open, or may have
// printed it), the sale ends only through its fiscal receipt: a credit sale, a wire transfer
// of a cash sale, a collection, a take-over, a refund, emptying the receipt or logging out
// would leave a receipt printed with nothing fiscal stored.

#include <string>

namespace vido {

class TMain;

// Why: the device's receipt is open or may have been printed.
extern const char* const kReceiptHeld;
// Why: the device completed the receipt, the document is not stored yet.
extern const char* const kReceiptNotStored;

// The reason the open receipt may not be closed by mode (one of TMain::Racun's; empty for
// emptying the receipt or logging out), or empty when it may.
std::string FiscalNoteBar(const TMain& w, const std::string& mode = "");

}  // namespace vido
