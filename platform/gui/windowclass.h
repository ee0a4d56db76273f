#pragma once
// The class name a window answers to when the program looks windows up by class: the one
// given here, else its Qt class name.

#include <string>

class QWidget;

namespace platform {

void SetWindowClass(QWidget* w, const std::string& className);
std::string WindowClass(const QWidget* w);

}  // namespace platform
