#pragma once
// Whether a split payment may close a receipt. The payment record travels between the
// sale window, the payment dialogs and the fiscal drivers as a TType with the amount due
// (Izn), the parts paid in cash (Got), by cheque (Cek), by card (Kre) and by transfer
// (Rac), and the total paid (Upl) and change (Pov) written here.

namespace vido {

class TType;

// Writes Upl = Got + Cek + Rac + Kre and Pov = Upl - Izn (always, before any test), then
// accepts an allowed mix whose change lies between 0 and SysApp:MaxKusur; otherwise
// shows why in one box and returns false. Amounts are compared as whole para.
bool POVRACAJ(TType& pay);

}  // namespace vido
