/*
 * Holds the installed take-over dialog in a function-local static and runs it on request,
 * answering 2 while none is installed. A hook entry reports whether one has been set.
 */
#include "vido/sale/takeoverdialog.h"

#include "vido/shell/hooks.h"

namespace vido {

namespace {
TakeOverDialog& Installed() {
    static TakeOverDialog dialog;
    return dialog;
}
}  // namespace

const HookEntry kTakeOverDialogHook("SetTakeOverDialog", [] { return bool(Installed()); });

void SetTakeOverDialog(TakeOverDialog dialog) { Installed() = std::move(dialog); }

int RunTakeOverDialog(QWidget* owner, const std::shared_ptr<relata::TRelata>& conn,
                      const TakeOverConfirmed& confirmed) {
    return Installed() ? Installed()(owner, conn, confirmed) : 2;
}

}  // namespace vido
