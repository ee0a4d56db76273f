#include "vido/shell/paymentdialog.h"

#include "runtime/ui.h"
#include "vido/shell/hooks.h"

namespace vido {

namespace {
PaymentDialog& Installed() {
    static PaymentDialog dialog;
    return dialog;
}
}  // namespace

const HookEntry kPaymentDialogHook("SetPaymentDialog", [] { return bool(Installed()); });

void SetPaymentDialog(PaymentDialog dialog) { Installed() = std::move(dialog); }

bool HasPaymentDialog() { return bool(Installed()); }

int RunPaymentDialog(QWidget* owner, const std::string& title, TType& pay, char focusField) {
    rt::EveryBox cashier;  // each wrong entry gets its box, even in the middle of a closing
    return Installed() ? Installed()(owner, title, pay, focusField) : 0;
}

}  // namespace vido
