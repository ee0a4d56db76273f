/*
 * Collects one reply through timed receives. Each receive waits no longer than the tick or the
 * time left, so the callback runs at steady intervals and the deadline is checked on every pass.
 */
#include "vido/fiscal/hcpbest/hcpbestlink.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/socket/socket.h"

namespace vido::hcpbest {

namespace net = platform::socket;
using Clock = std::chrono::steady_clock;

ReadOutcome ReadToEnd(long socket, int limitMs, const std::function<void()>& whileWaiting,
                      int piece, int tickMs) {
    ReadOutcome out;
    std::vector<char> buffer(std::size_t(std::max(piece, 1)));
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    auto lastTick = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        // The callback is checked before the deadline, so it also runs on the pass that times out.
        if (whileWaiting && now - lastTick >= std::chrono::milliseconds(tickMs)) {
            whileWaiting();
            lastTick = now;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left <= 0) {
            out.error = 10060;
            break;
        }
        bool ended = false;
        int error = 0;
        long n = net::SOCKETRECVWAIT(socket, buffer.data(), long(buffer.size()),
                                     int(std::min<long long>(left, tickMs)), ended, error);
        if (error != 0) {
            out.error = error;
            break;
        }
        // Bytes from a receive are kept even when the peer ended its side in that same receive.
        out.bytes.append(buffer.data(), std::size_t(n));
        if (ended) break;
    }
    return out;
}

}  // namespace vido::hcpbest
