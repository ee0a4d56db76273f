#pragma once
// A driver's connection to its device on the local network, over platform/socket: made for
// one message and closed after it. Each operation returns the transport error number the
// drivers report (0 none): 11 already connected, 12 no socket, 13 the socket options
// refused, 14 no connection; 21 not connected, 22 the close failed; 61 a send or receive
// failed, the socket's own error number then in NetError.

#include <string>

namespace vido {

class FpTcpLink {
public:
    FpTcpLink() = default;
    ~FpTcpLink();
    FpTcpLink(const FpTcpLink&) = delete;
    FpTcpLink& operator=(const FpTcpLink&) = delete;

    int Connect(const std::string& host, int port);
    int Disconnect();
    int Send(const std::string& bytes);
    // Appends what arrived, possibly nothing.
    int Receive(std::string& collected);

    bool Connected() const { return connected_; }
    long Socket() const { return socket_; }
    int NetError() const { return netError_; }
    void ClearNetError() { netError_ = 0; }
    // The socket's text for NetError.
    std::string NetErrorText() const;

private:
    long socket_ = 0;
    bool connected_ = false;
    int netError_ = 0;
};

}  // namespace vido
