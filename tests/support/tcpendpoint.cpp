/*
 * Serves a loopback TCP listener on one thread that handles one connection at a time. Run accepts,
 * Serve reads each batch, hands it to the handler and sends every answer after its wait through
 * Reply, which applies the faults. A self-pipe, wake_, lets Stop interrupt the polls and pauses,
 * and stop_ is checked after each wake. The faults are guarded by mu_ and read again for each
 * connection and each reply, so a test's SetFaults takes effect mid-connection. RefusingPort uses
 * the same binding without listening.
 */
#include "tests/support/tcpendpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "tests/support/wakepause.h"

namespace vt {

namespace {

// A socket on 127.0.0.1 at *port (0: one the system picks), the port it got in *port; -1
// on failure.
int BoundSocket(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(*port));
    socklen_t len = sizeof address;
    // A port given is taken again right after a run that left connections closing on it.
    const int on = 1;
    // SO_REUSEADDR is set only for a given port and must be set before bind to take effect.
    if ((*port != 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Closes with a reset instead of an orderly end.
void Reset(int fd) {
    // A linger of zero seconds makes close send a reset, so the peer's next call fails with a
    // reset error.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

}  // namespace

TcpEndpoint::TcpEndpoint(Handler handler, int port) : handler_(std::move(handler)), port_(port) {
    listener_ = BoundSocket(&port_);
    if (listener_ < 0) return;
    // A second client waits in the backlog of 8 while one connection is served.
    if (listen(listener_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

void TcpEndpoint::Stop() {
    stop_ = true;
    // The byte is never read back, so the read end stays readable and every later poll and Pause
    // returns at once.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
}

TcpEndpoint::~TcpEndpoint() {
    Stop();
    // Closed only after the thread is joined, so no poll in it uses a closed descriptor.
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

void TcpEndpoint::SetFaults(const TcpFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
}

TcpFaults TcpEndpoint::Faults() const {
    std::lock_guard lock(mu_);
    return faults_;
}

bool TcpEndpoint::Pause(int ms) { return PauseUnlessStopped(wake_[0], stop_, ms); }

void TcpEndpoint::Run() {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stop_) {
        // EINTR is retried; any other poll error ends the thread.
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (stop_) break;
        // The wake came from the pipe or the timeout, with no connection waiting.
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        if (Faults().resetOnAccept) {
            // Once the caller's connect has surely returned.
            Pause(20);
            Reset(fd);
            continue;
        }
        // Serve blocks Run, so the next connection is taken only after this one ends.
        Serve(fd);
    }
}

void TcpEndpoint::Serve(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    char buf[512];
    while (!stop_) {
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (stop_ || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // MSG_DONTWAIT keeps a wake from POLLHUP or POLLERR from blocking; EAGAIN is retried.
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // 0 means the peer closed its side, which counts as ended; a read error counts the same.
        if (n <= 0) {
            ++ended_;
            break;
        }
        for (const auto& out : handler_(std::string_view(buf, std::size_t(n)))) {
            if (!Pause(out.waitMs)) break;
            // A false Reply has already closed fd, so this returns without closing it again.
            if (!Reply(fd, out.bytes, Faults())) return;
        }
    }
    close(fd);
}

bool TcpEndpoint::Reply(int fd, const std::string& bytes, const TcpFaults& faults) {
    bool cut = faults.closeMidReply || faults.resetMidReply;
    // Example: a 10-byte reply with closeMidReply sends 5 bytes, then closes; a 1-byte reply is
    // sent whole, then closed. MSG_NOSIGNAL avoids SIGPIPE when the peer has gone.
    std::size_t size = cut && bytes.size() > 1 ? bytes.size() / 2 : bytes.size();
    (void)!send(fd, bytes.data(), size, MSG_NOSIGNAL);
    if (!cut) return true;
    if (faults.resetMidReply) {
        Reset(fd);
    } else {
        close(fd);
    }
    return false;
}

// Bound but never listening, so a connect to it is refused.
RefusingPort::RefusingPort() { fd_ = BoundSocket(&port_); }

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace vt
