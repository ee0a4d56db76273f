#include "vido/shell/calculator.h"

namespace vido {

namespace {
Calculator& Installed() {
    static Calculator calculator;
    return calculator;
}
}  // namespace

void SetCalculator(Calculator calculator) { Installed() = std::move(calculator); }

void OpenCalculator(QWidget* owner, QWidget* target) {
    if (Installed()) Installed()(owner, target);
}

}  // namespace vido
