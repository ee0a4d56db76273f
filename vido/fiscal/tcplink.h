#pragma once
// A driver's connection to its device on the local network, over platform/socket: made for
// one message and closed after it. Each operation returns the transport error number the
// drivers report (0 none): 11 already connected, 12 no socket, 13 the socket options
// refused, 14 no connection; 21 not connected, 22 the close failed; 61 a send, shut-down
// or receive failed. The socket's own error number of a failed step is then in NetError.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/socket/socket.h"

namespace vido {

// When a reply is over short of the peer ending its side: whole says so of what has been
// collected, and more than maxBytes is never taken.
struct FpReplyEnd {
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
    std::function<bool(std::string_view collected)> whole;
};

class FpTcpLink {
public:
    struct Options {
        // {option, value} pairs set on every new socket, in order.
        std::vector<std::pair<int, long>> socketOptions = {{platform::socket::kSoKeepAlive, 1},
                                                           {platform::socket::kSoSndBuf, 256},
                                                           {platform::socket::kSoRcvBuf, 256}};
        int connectWaitMs = platform::socket::kConnectWaitMs;
    };

    FpTcpLink() = default;
    explicit FpTcpLink(Options options) : options_(std::move(options)) {}
    ~FpTcpLink();
    FpTcpLink(const FpTcpLink&) = delete;
    FpTcpLink& operator=(const FpTcpLink&) = delete;

    // The wait for a connection, for links whose setting changes it between messages.
    void SetConnectWait(int ms) { options_.connectWaitMs = ms; }

    int Connect(const std::string& host, int port);
    int Disconnect();
    int Send(const std::string& bytes);
    // No more sending: the peer sees the end of the message.
    int ShutdownSend();
    // Appends what arrived, possibly nothing.
    int Receive(std::string& collected);
    // Appends what arrives until the peer has ended its side, the reply is whole, a read
    // fails, more than maxBytes came (NetError 10040 then) or limitMs have gone by
    // (NetError 10060 then). It is one wait on the device (DeviceWait): past a moment a
    // window, the cashier's keys kept for afterwards. whileWaiting runs between the reads, at
    // least every tickMs while nothing arrives; the reads take at most piece bytes each.
    int ReceiveToEnd(std::string& collected, int limitMs, const std::function<void()>& whileWaiting,
                     const FpReplyEnd& ending = {}, int piece = 256, int tickMs = 50);

    bool Connected() const { return connected_; }
    long Socket() const { return socket_; }
    int NetError() const { return netError_; }
    void ClearNetError() { netError_ = 0; }
    // The socket's text for NetError.
    std::string NetErrorText() const;

private:
    Options options_;
    long socket_ = 0;
    bool connected_ = false;
    int netError_ = 0;
};

}  // namespace vido
