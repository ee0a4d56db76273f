#include "vido/shell/paymentdialog.h"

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
    return Installed() ? Installed()(owner, title, pay, focusField) : 0;
}

}  // namespace vido
