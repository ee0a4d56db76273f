#pragma once
// Reading one connection's reply until the peer ends its side, within a time limit. Kept
// apart from the driver so another one-connection-per-message driver can share it.

#include <functional>
#include <string>

namespace vido::hcpbest {

struct ReadOutcome {
    std::string bytes;  // what arrived, in order (also when the read failed)
    int error = 0;      // Windows Sockets code; 10060 when the limit ran out
};

// Reads the socket in pieces of at most piece bytes until the peer has ended its side,
// a read fails or limitMs have gone by. whileWaiting runs between the reads, at least
// every tickMs while nothing arrives (the caller repaints there).
ReadOutcome ReadToEnd(long socket, int limitMs, const std::function<void()>& whileWaiting,
                      int piece = 256, int tickMs = 50);

}  // namespace vido::hcpbest
