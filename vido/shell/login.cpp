#include "vido/shell/login.h"

namespace vido {

namespace {
LoginDialog& Dialog() {
    static LoginDialog dialog;
    return dialog;
}
}  // namespace

void SetLoginDialog(LoginDialog dialog) { Dialog() = std::move(dialog); }

bool LOGIN() { return Dialog() && Dialog()(); }

}  // namespace vido
