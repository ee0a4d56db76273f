/*
 * Keeps the installed dialog in a function-local static; the hook reports whether one is set.
 */
#include "vido/shell/login.h"

#include "vido/shell/hooks.h"

namespace vido {

namespace {
LoginDialog& Dialog() {
    static LoginDialog dialog;
    return dialog;
}
}  // namespace

const HookEntry kLoginDialogHook("SetLoginDialog", [] { return bool(Dialog()); });

void SetLoginDialog(LoginDialog dialog) { Dialog() = std::move(dialog); }

bool LOGIN() { return Dialog() && Dialog()(); }

}  // namespace vido
