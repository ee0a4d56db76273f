#pragma once
// The calculator F12 opens over the sale window. It runs its own loop until Esc, the close
// box or F12; meanwhile every key press of the program is a calculator key, so the
// hotkeys of the window below do not act, while mouse clicks still reach every window.

class QWidget;

namespace vido {

// Opens the calculator owned by `owner` (the application's window when none) and returns
// once it has ended and its window is gone. F12 writes the entry's value into `target`
// when that is a numeric entry field; the focus then goes to the target, else to the owner.
void KALKULATOR(QWidget* owner, QWidget* target);

}  // namespace vido
