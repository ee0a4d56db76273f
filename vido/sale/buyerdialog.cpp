/*
 * Holds one installable buyer dialog in a static created on first use. RunBuyerDialog calls it
 * when one is set and returns 2 when none is, and the hook reports whether one is installed.
 */
#include "vido/sale/buyerdialog.h"

#include "vido/shell/hooks.h"

namespace vido {

namespace {
BuyerDialog& Installed() {
    static BuyerDialog dialog;
    return dialog;
}
}  // namespace

const HookEntry kBuyerDialogHook("SetBuyerDialog", [] { return bool(Installed()); });

void SetBuyerDialog(BuyerDialog dialog) { Installed() = std::move(dialog); }

int RunBuyerDialog(QWidget* owner, const std::string& tip, TType& out) {
    return Installed() ? Installed()(owner, tip, out) : 2;
}

}  // namespace vido
