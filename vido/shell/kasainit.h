#pragma once
// Starts the fiscal device named by the settings row for one piece of work: builds the
// driver, opens it, checks its date and clock against the computer's, offers to pay a
// receipt left open, runs the action with the open driver, then closes and discards it.
// The login loop runs the sale window this way; the login dialog its device operations.

#include <functional>

namespace vido {

class TFpDriver;

// The action borrows the open driver for its whole run; KASAINIT waits for it.
using KasaAction = std::function<void(TFpDriver& fp)>;

// Every failure is shown to the cashier here; the action does not run then.
void KASAINIT(const KasaAction& action);

// Whether the receipt open on the device is one a sale was noted for before an earlier run
// ended mid-receipt, and the driver took it on to be finished by the sale's closing: it is
// then not offered to be closed short of its lines. The sales screen installs it.
using OpenReceiptClaim = std::function<bool(TFpDriver& fp)>;
void SetOpenReceiptClaim(OpenReceiptClaim claim);

}  // namespace vido
