#include "vido/sale/buyerdialog.h"

namespace vido {

namespace {
BuyerDialog& Installed() {
    static BuyerDialog dialog;
    return dialog;
}
}  // namespace

void SetBuyerDialog(BuyerDialog dialog) { Installed() = std::move(dialog); }

int RunBuyerDialog(QWidget* owner, const std::string& tip, TType& out) {
    return Installed() ? Installed()(owner, tip, out) : 2;
}

}  // namespace vido
