/*
 * Holds the one installed calculator in a function-local static; OpenCalculator calls it only when
 * one is set, and the hook entry reports whether one is.
 */
#include "vido/shell/calculator.h"

#include "vido/shell/hooks.h"

namespace vido {

namespace {
Calculator& Installed() {
    static Calculator calculator;
    return calculator;
}
}  // namespace

const HookEntry kCalculatorHook("SetCalculator", [] { return bool(Installed()); });

void SetCalculator(Calculator calculator) { Installed() = std::move(calculator); }

void OpenCalculator(QWidget* owner, QWidget* target) {
    if (Installed()) Installed()(owner, target);
}

}  // namespace vido
