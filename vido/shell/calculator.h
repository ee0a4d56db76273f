#pragma once
// The calculator that F12 opens over the sale window. It belongs to the keyboard screens,
// above the shell; the program installs it at start. Until then F12 does nothing.

#include <functional>

class QWidget;

namespace vido {

// Runs the calculator owned by `owner`; a numeric entry field as `target` gets the result.
using Calculator = std::function<void(QWidget* owner, QWidget* target)>;
void SetCalculator(Calculator calculator);
void OpenCalculator(QWidget* owner, QWidget* target);

}  // namespace vido
