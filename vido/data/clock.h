#pragma once
// Today's date as the program reads it: the system's, or a fixed clock a test puts here.

#include <functional>

#include "runtime/date.h"

namespace vido {

// An empty function restores the system clock.
void SetClock(std::function<rt::Date()> today);
rt::Date Today();

}  // namespace vido
