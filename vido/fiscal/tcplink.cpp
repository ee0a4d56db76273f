#include "vido/fiscal/tcplink.h"

#include "platform/socket/socket.h"
#include "platform/socket/socketerrors.h"

namespace vido {

namespace net = platform::socket;

FpTcpLink::~FpTcpLink() {
    if (connected_) Disconnect();
}

int FpTcpLink::Connect(const std::string& host, int port) {
    netError_ = 0;
    if (connected_) return 11;
    int error = 0;
    socket_ = net::SOCKETNEW(net::kAfInet, net::kSockStream, 0, error);
    if (error != 0) return 12;
    int result = 0;
    if (!net::SOCKETSETOPTION(socket_, net::kSoKeepAlive, 1) ||
        !net::SOCKETSETOPTION(socket_, net::kSoSndBuf, 256) ||
        !net::SOCKETSETOPTION(socket_, net::kSoRcvBuf, 256)) {
        result = 13;
    } else if (!net::SOCKETCONNECT(socket_, net::kAfInet, host, port, error)) {
        result = 14;
    }
    if (result != 0) {
        net::SOCKETCLOSE(socket_, error);
        return result;
    }
    connected_ = true;
    return 0;
}

int FpTcpLink::Disconnect() {
    netError_ = 0;
    if (!connected_) return 21;
    int error = 0;
    if (!net::SOCKETCLOSE(socket_, error)) return 22;
    connected_ = false;
    return 0;
}

int FpTcpLink::Send(const std::string& bytes) {
    netError_ = 0;
    int error = 0;
    net::SOCKETSEND(socket_, bytes, long(bytes.size()), 0, error);
    netError_ = error;
    return error != 0 ? 61 : 0;
}

int FpTcpLink::Receive(std::string& collected) {
    char buffer[256];
    int error = 0;
    const long received = net::SOCKETRECV(socket_, buffer, sizeof buffer, 0, error);
    netError_ = error;
    if (error != 0) return 61;
    if (received > 0) collected.append(buffer, std::size_t(received));
    return 0;
}

std::string FpTcpLink::NetErrorText() const { return net::SocketErrorText(netError_); }

}  // namespace vido
