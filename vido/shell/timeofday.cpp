/*
 * Keeps an optional replacement clock in a function-local static; TimeOfDay calls it when one is
 * set and reads the system clock otherwise.
 */
#include "vido/shell/timeofday.h"

namespace vido {

namespace {
std::function<QTime()>& Source() {
    static std::function<QTime()> source;
    return source;
}
}  // namespace

void SetTimeOfDay(std::function<QTime()> now) { Source() = std::move(now); }

QTime TimeOfDay() { return Source() ? Source()() : QTime::currentTime(); }

std::string TimeText(const QTime& t) { return t.toString("HH:mm:ss").toStdString(); }

}  // namespace vido
