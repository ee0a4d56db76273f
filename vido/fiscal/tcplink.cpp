/*
 * Runs one connection per message to a fiscal device over platform/socket, keeping its socket,
 * whether it is connected and the last socket error in the link. Connect makes the socket, sets
 * each configured option and connects. Send, ShutdownSend, Receive and ReceiveToEnd then work on
 * that socket, and Disconnect closes it. Each step first clears or overwrites netError_, so
 * NetError and NetErrorText describe only the latest step. Every wait for the peer runs as a
 * DeviceWait, with Pulse for waiting and Heard for arriving bytes.
 */
#include "vido/fiscal/tcplink.h"

#include <algorithm>
#include <chrono>

#include "platform/socket/socketerrors.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace net = platform::socket;
using SteadyClock = std::chrono::steady_clock;

// A link destroyed while still connected closes its socket here; its error is dropped.
FpTcpLink::~FpTcpLink() {
    if (connected_) Disconnect();
}

int FpTcpLink::Connect(const std::string& host, int port) {
    // Cleared first, so a refusal with 11 leaves NetError at 0.
    netError_ = 0;
    if (connected_) return 11;
    int error = 0;
    socket_ = net::SOCKETNEW(net::kAfInet, net::kSockStream, 0, error);
    if (error != 0) {
        netError_ = error;
        return 12;
    }
    int result = 0;
    // Options are applied in order, and the first refusal stops the loop. Result 13 then skips the
    // connect, but the socket is still closed below.
    for (const auto& [option, value] : options_.socketOptions)
        if (!net::SOCKETSETOPTION(socket_, option, value)) {
            result = 13;
            break;
        }
    // A peer that does not answer is waited for as every device is.
    DeviceWait wait({}, options_.connectWaitMs);
    // DeviceWait::Pulse is handed to the connect for the time it waits, up to connectWaitMs.
    if (result == 0 && !net::SOCKETCONNECT(socket_, net::kAfInet, host, port, error,
                                           options_.connectWaitMs, DeviceWait::Pulse)) {
        netError_ = error;
        result = 14;
    }
    if (result != 0) {
        // A socket that did not connect is not kept for the next message.
        int ignored = 0;
        net::SOCKETCLOSE(socket_, ignored);
        return result;
    }
    connected_ = true;
    return 0;
}

int FpTcpLink::Disconnect() {
    netError_ = 0;
    if (!connected_) return 21;
    int error = 0;
    if (!net::SOCKETCLOSE(socket_, error)) {
        // The descriptor is gone all the same; it must not be closed twice.
        socket_ = -1;
        netError_ = error;
        return 22;
    }
    connected_ = false;
    return 0;
}

int FpTcpLink::Send(const std::string& bytes) {
    netError_ = 0;
    int error = 0;
    // Only the error number decides the result; the count the send returns is not looked at.
    net::SOCKETSEND(socket_, bytes, long(bytes.size()), 0, error);
    netError_ = error;
    return error != 0 ? 61 : 0;
}

int FpTcpLink::ShutdownSend() {
    int error = 0;
    net::SOCKETSHUTDOWN(socket_, net::kShutSend, error);
    netError_ = error;
    return error != 0 ? 61 : 0;
}

// A single read of at most 256 bytes. A read that returns nothing is a step of the wait (Pulse),
// and any bytes end it (Heard).
int FpTcpLink::Receive(std::string& collected) {
    char buffer[256];
    int error = 0;
    const long received = net::SOCKETRECV(socket_, buffer, sizeof buffer, 0, error);
    netError_ = error;
    if (error != 0) return 61;
    if (received > 0) {
        collected.append(buffer, std::size_t(received));
        DeviceWait::Heard();
    } else {
        DeviceWait::Pulse();
    }
    return 0;
}

int FpTcpLink::ReceiveToEnd(std::string& collected, int limitMs,
                            const std::function<void()>& whileWaiting, const FpReplyEnd& ending,
                            int piece, int tickMs) {
    netError_ = 0;
    DeviceWait wait({}, limitMs);
    // Where this reply begins: maxBytes and whole look only at what this call appends, not at what
    // the caller had already collected.
    const std::size_t start = collected.size();
    // A piece of 0 or less still reads one byte at a time.
    std::string buffer(std::size_t(std::max(piece, 1)), '\0');
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limitMs);
    auto lastTick = SteadyClock::now();
    for (;;) {
        const auto now = SteadyClock::now();
        // Pulse and whileWaiting run at most once per tickMs, measured from the last tick, however
        // many reads return in between.
        if (now - lastTick >= std::chrono::milliseconds(tickMs)) {
            DeviceWait::Pulse();
            if (whileWaiting) whileWaiting();
            lastTick = now;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The deadline is checked before every read, so a peer that keeps trickling bytes still
        // ends at limitMs.
        if (left <= 0) {
            netError_ = 10060;
            return 61;
        }
        bool ended = false;
        int error = 0;
        // Each read waits for the smaller of the time left and tickMs. With 30 ms left and tickMs
        // 50, it waits 30 ms.
        const long n = net::SOCKETRECVWAIT(socket_, buffer.data(), long(buffer.size()),
                                           int(std::min<long long>(left, tickMs)), ended, error);
        if (error != 0) {
            netError_ = error;
            return 61;
        }
        collected.append(buffer.data(), std::size_t(n));
        // For example, with maxBytes 100 and 10 bytes already collected before the call, a total
        // of 111 is 101 new bytes, which is over the limit.
        if (collected.size() - start > ending.maxBytes) {
            netError_ = 10040;
            return 61;
        }
        if (ended) return 0;
        // whole is asked only after new bytes came, never on an empty read.
        if (n > 0 && ending.whole && ending.whole(std::string_view(collected).substr(start)))
            return 0;
    }
}

std::string FpTcpLink::NetErrorText() const { return net::SocketErrorText(netError_); }

}  // namespace vido
