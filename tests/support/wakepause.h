#pragma once
// The simulators' threads wait between the pieces of an answer; a byte on their wake pipe
// ends the wait early when the simulator is stopping.

#include <atomic>

namespace vt {

// Sleeps up to ms unless stop is set (a byte on wakeFd wakes it to look); false when the
// simulator is stopping.
bool PauseUnlessStopped(int wakeFd, const std::atomic<bool>& stop, int ms);

}  // namespace vt
