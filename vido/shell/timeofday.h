#pragma once
// The computer's time of day as the device start and the sale window's clock read it.
// Tests put a fixed time here; an empty function restores the system clock.

#include <QTime>

#include <functional>
#include <string>

namespace vido {

void SetTimeOfDay(std::function<QTime()> now);
QTime TimeOfDay();

// "HH:MM:SS" of a time.
std::string TimeText(const QTime& t);

}  // namespace vido
