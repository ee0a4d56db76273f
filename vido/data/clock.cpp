/*
 * Holds one replaceable date function; Today calls it when one is set, else the system date.
 */
#include "vido/data/clock.h"

#include <utility>

namespace vido {

namespace {

std::function<rt::Date()>& Clock() {
    static std::function<rt::Date()> clock;
    return clock;
}

}  // namespace

void SetClock(std::function<rt::Date()> today) { Clock() = std::move(today); }

rt::Date Today() { return Clock() ? Clock()() : rt::Date::Today(); }

}  // namespace vido
