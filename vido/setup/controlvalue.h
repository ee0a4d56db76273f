#pragma once
// One way to set and read the value a settings control shows, whatever its kind: an entry
// field its text (read trimmed and padded to its length), a check box a logical, a spin
// button a number, a list the key of its chosen entry (NIL when none).

#include "runtime/value.h"

class QWidget;

namespace vido {

void SetControlValue(QWidget* control, const rt::Value& value);
rt::Value ControlValue(QWidget* control);

}  // namespace vido
