/*
 * TCP socket calls built on POSIX sockets, with every failure turned into a Windows Sockets code
 * through WsaError and WsaLookupError. The handle is the raw descriptor, so the calls cast it back
 * to int and pass it straight to the kernel. SOCKETCONNECT switches the socket to non-blocking
 * mode only for the connect and then switches it back. The two receive calls poll first and then
 * read with MSG_DONTWAIT, so the read itself never blocks. One atomic is shared with the test
 * hook, and only SOCKETCLOSE reads it.
 */
#include "platform/socket/socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/socket/socketerrors.h"

namespace platform::socket {

namespace {

// A pending code from FailNextClose; SOCKETCLOSE takes it and resets it to 0 in one exchange, so
// it affects only one close.
std::atomic<int> failNextClose{0};

// Sets the error and gives the call's failure result.
template <class T = bool>
T Fail(int& error, int code, T result = T()) {
    error = code;
    return result;
}

// Waits up to ms for the events; the poll result (0 when the wait ran out).
int WaitFor(int fd, short events, int ms, short* revents = nullptr) {
    pollfd pfd{fd, events, 0};
    int rc;
    do rc = poll(&pfd, 1, ms);
    while (rc < 0 && errno == EINTR);
    if (revents) *revents = pfd.revents;
    return rc;
}

// The IPv4 address of host, or a Windows Sockets code.
int Resolve(std::string_view host, int port, sockaddr_in* address) {
    // Out-of-range ports are refused before any lookup.
    if (port < 0 || port > 65535) return 10049;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The lookup asks for IPv4 stream addresses only and gives no service, so the port is filled
    // in by hand below.
    int rc = getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found);
    if (rc != 0) return WsaLookupError(rc);
    *address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address->sin_port = htons(uint16_t(port));
    freeaddrinfo(found);
    return 0;
}

bool SetBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    // Only O_NONBLOCK is changed; every other status flag of the descriptor is kept.
    return fcntl(fd, F_SETFL, on ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

long SOCKETNEW(int family, int type, int protocol, int& error) {
    error = 0;
    // Each argument check reports its own Windows Sockets code and the handle -1, and no
    // descriptor is made.
    if (family != kAfInet) return Fail(error, 10047, -1L);
    if (type != kSockStream) return Fail(error, 10044, -1L);
    if (protocol != 0 && protocol != IPPROTO_TCP) return Fail(error, 10043, -1L);
    // SOCK_CLOEXEC keeps the descriptor from being inherited across exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return Fail(error, WsaError(errno), -1L);
    return fd;
}

bool SOCKETSETOPTION(long socket, int option, long value) {
    int name;
    int v = int(value);
    switch (option) {
        case kSoKeepAlive:
            name = SO_KEEPALIVE;
            // The two on/off options are reduced to 0 or 1, so any non-zero value means on; buffer
            // sizes pass as the value truncated to int.
            v = value != 0;
            break;
        case kSoOobInline:
            name = SO_OOBINLINE;
            v = value != 0;
            break;
        case kSoSndBuf: name = SO_SNDBUF; break;
        case kSoRcvBuf: name = SO_RCVBUF; break;
        default: return false;
    }
    return setsockopt(int(socket), SOL_SOCKET, name, &v, sizeof v) == 0;
}

bool SOCKETCONNECT(long socket, int family, std::string_view host, int port, int& error, int waitMs,
                   const std::function<void()>& whileWaiting, int tickMs) {
    error = 0;
    if (family != kAfInet) return Fail(error, 10047);
    sockaddr_in address{};
    if (int rc = Resolve(host, port, &address); rc != 0) return Fail(error, rc);
    int fd = int(socket);
    // Connected without blocking so the wait has a limit.
    if (!SetBlocking(fd, false)) return Fail(error, WsaError(errno));
    // A non-blocking connect usually returns EINPROGRESS; any other errno is the final error and
    // skips the wait.
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno != EINPROGRESS) {
        error = WsaError(errno);
    } else if (rc != 0) {
        // The deadline is fixed once, so calls to whileWaiting use up the same waitMs and do not
        // add to it.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
        int ready = 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            // With a callback the wait is cut into slices of tickMs, at least 1 ms. For example,
            // waitMs 10000 and tickMs 50 give about 200 polls of 50 ms with whileWaiting between
            // them. Without a callback there is one poll for all that is left.
            const int slice = whileWaiting ? int(std::min<long long>(left, std::max(tickMs, 1)))
                                           : int(std::max<long long>(left, 0));
            ready = WaitFor(fd, POLLOUT, std::max(slice, 0));
            // The loop stops when the socket becomes writable or fails, or after the slice that
            // used up the deadline, so whileWaiting is never called after the last poll.
            if (ready != 0 || left <= slice) break;
            whileWaiting();
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        // Writable does not mean connected: SO_ERROR tells whether the connect succeeded or was
        // refused.
        if (ready == 0) error = 10060;
        else if (ready < 0) error = WsaError(errno);
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) error = WsaError(errno);
        else if (soError != 0) error = WsaError(soError);
    }
    // Blocking mode is restored on every path, even after a failure; a failure here is reported
    // only if nothing failed before it.
    if (!SetBlocking(fd, true) && error == 0) error = WsaError(errno);
    return error == 0;
}

long SOCKETSEND(long socket, std::string_view bytes, long length, int flags, int& error) {
    error = 0;
    if (length < 0) return Fail(error, 10022, -1L);
    std::size_t want = std::min(bytes.size(), std::size_t(length));
    std::size_t sent = 0;
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; of the caller's flags only the
    // MSG_OOB bit is passed on.
    int posixFlags = MSG_NOSIGNAL | (flags & MSG_OOB);
    while (sent < want) {
        ssize_t n = ::send(int(socket), bytes.data() + sent, want - sent, posixFlags);
        if (n < 0 && errno == EINTR) continue;
        // On failure the count already handed over is returned together with the error, so the
        // caller knows how much went out.
        if (n < 0) return Fail(error, WsaError(errno), long(sent));
        sent += std::size_t(n);
    }
    return long(sent);
}

long SOCKETRECV(long socket, char* buffer, long size, int flags, int& error) {
    error = 0;
    if (size <= 0 || !buffer) return Fail(error, 10014, 0L);
    auto start = std::chrono::steady_clock::now();
    short revents = 0;
    // One call waits at most kRecvWaitMs; a timeout returns 0 with no error.
    int ready = WaitFor(int(socket), POLLIN, kRecvWaitMs, &revents);
    if (ready < 0) return Fail(error, WsaError(errno), 0L);
    if (ready == 0) return 0;
    // A descriptor that is not open shows up as POLLNVAL and is reported as that socket code, not
    // as a read failure.
    if (revents & POLLNVAL) return Fail(error, 10038, 0L);
    // Only MSG_OOB and MSG_PEEK pass through. MSG_DONTWAIT makes a readiness report that turns out
    // false return EAGAIN, which below becomes 0 with no error.
    int posixFlags = MSG_DONTWAIT | (flags & (MSG_OOB | MSG_PEEK));
    ssize_t n;
    do n = ::recv(int(socket), buffer, std::size_t(size), posixFlags);
    while (n < 0 && errno == EINTR);
    if (n > 0) return long(n);
    // EAGAIN and EWOULDBLOCK are treated as nothing having arrived, not as an error.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(error, WsaError(errno), 0L);
    if (n == 0) {
        // The peer has ended its side: nothing more will come, but the wait is kept.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kRecvWaitMs));
    }
    return 0;
}

// Like SOCKETRECV but with the caller's wait and no flags, and it does not sleep when the peer has
// ended.
long SOCKETRECVWAIT(long socket, char* buffer, long size, int waitMs, bool& ended, int& error) {
    error = 0;
    ended = false;
    if (size <= 0 || !buffer) return Fail(error, 10014, 0L);
    short revents = 0;
    int ready = WaitFor(int(socket), POLLIN, std::max(waitMs, 0), &revents);
    if (ready < 0) return Fail(error, WsaError(errno), 0L);
    if (ready == 0) return 0;
    if (revents & POLLNVAL) return Fail(error, 10038, 0L);
    ssize_t n;
    do n = ::recv(int(socket), buffer, std::size_t(size), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0) return long(n);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(error, WsaError(errno), 0L);
    // Only a read of zero bytes after readiness sets ended; a spurious wakeup (EAGAIN) leaves it
    // false.
    ended = n == 0;
    return 0;
}

// Directions 0, 1 and 2 map to SHUT_RD, SHUT_WR and SHUT_RDWR; any other value is refused before
// the kernel is called.
bool SOCKETSHUTDOWN(long socket, int how, int& error) {
    error = 0;
    int posixHow;
    switch (how) {
        case kShutReceive: posixHow = SHUT_RD; break;
        case kShutSend: posixHow = SHUT_WR; break;
        case kShutBoth: posixHow = SHUT_RDWR; break;
        default: return Fail(error, 10022);
    }
    if (::shutdown(int(socket), posixHow) != 0) return Fail(error, WsaError(errno));
    return true;
}

// A negative handle is refused without calling close.
bool SOCKETCLOSE(long socket, int& error) {
    error = 0;
    if (socket < 0) return Fail(error, 10038);
    // Linux releases the descriptor even when close reports EINTR; never retried.
    if (::close(int(socket)) != 0 && errno != EINTR) return Fail(error, WsaError(errno));
    // The injected code is reported only after the descriptor has really been closed, so a test
    // sees a failure while nothing is left open.
    if (int code = failNextClose.exchange(0); code != 0) return Fail(error, code);
    return true;
}

void FailNextClose(int code) { failNextClose = code; }

}  // namespace platform::socket
