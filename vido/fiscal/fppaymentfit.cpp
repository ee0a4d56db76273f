/*
 * Fits a payment record before it goes to the device. A record the check accepts is left alone,
 * and one with a transfer part becomes all transfer at Izn. Any other record goes through the
 * payment dialog on a copy, which repeats until the dialog returns 1.
 */
#include "vido/fiscal/fppaymentfit.h"

#include "runtime/money.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/povracaj.h"

namespace vido {

using rt::Money;

Money FpPayPart(const TType& pay, const char* name) { return Money::FromValue(pay.Get(name)); }

void FpSetPayPart(TType& pay, const char* name, Money amount) {
    pay.SetNoIVar(name, amount.ToNumber());
}

FpFit FpPaymentFit(const QPointer<QWidget>& owner, TType& pay) {
    if (POVRACAJ(pay)) return FpFit::Accepted;
    if (!FpPayPart(pay, "Rac").IsZero()) {
        const Money due = FpPayPart(pay, "Izn");
        // Cash, cheque and card are cleared, so the transfer and the paid amount each equal the
        // due.
        for (const char* name : {"Got", "Cek", "Kre"}) FpSetPayPart(pay, name, Money());
        FpSetPayPart(pay, "Rac", due);
        FpSetPayPart(pay, "Upl", due);
        rt::MsgBox("Korektura placanja sa automatskim zatvaranjem.", "Paznja");
        return FpFit::Transfer;
    }
    if (!HasPaymentDialog()) return FpFit::NoDialog;
    // The only way out of the loop is a dialog result of 1.
    for (;;) {
        // The dialog leaves an empty record when it was left before any confirmation.
        TType work;
        work.SetData(pay.GetData());
        const int result = RunPaymentDialog(owner.data(), "Korektura placanja", work, 'G');
        if (work.Size() > 0) pay.SetData(work.GetData());
        if (result == 1) return FpFit::Corrected;
    }
}

}  // namespace vido
