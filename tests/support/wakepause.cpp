/*
 * Sleeps with poll() on the wake descriptor against a steady-clock deadline, so a wake byte cuts
 * the sleep short and stop is checked again.
 */
#include "tests/support/wakepause.h"

#include <poll.h>

#include <chrono>

namespace vt {

bool PauseUnlessStopped(int wakeFd, const std::atomic<bool>& stop, int ms) {
    // Zero or negative ms means no wait at all.
    if (ms <= 0) return !stop;
    pollfd pfd{wakeFd, POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        poll(&pfd, 1, int(left.count()));
    }
    return !stop;
}

}  // namespace vt
