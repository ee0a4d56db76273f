#include "vido/fiscal/fppaymentfit.h"

#include "runtime/money.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/povracaj.h"

namespace vido {

namespace {

using rt::Money;

Money Part(const TType& pay, const char* name) { return Money::FromValue(pay.Get(name)); }

void SetPart(TType& pay, const char* name, Money amount) { pay.SetNoIVar(name, amount.ToNumber()); }

}  // namespace

FpFit FpPaymentFit(const QPointer<QWidget>& owner, TType& pay) {
    if (POVRACAJ(pay)) return FpFit::Accepted;
    if (!Part(pay, "Rac").IsZero()) {
        const Money due = Part(pay, "Izn");
        for (const char* name : {"Got", "Cek", "Kre"}) SetPart(pay, name, Money());
        SetPart(pay, "Rac", due);
        SetPart(pay, "Upl", due);
        rt::MsgBox("Korektura placanja sa automatskim zatvaranjem.", "Paznja");
        return FpFit::Transfer;
    }
    if (!HasPaymentDialog()) return FpFit::NoDialog;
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
