/*
 * Relays TCP between clients on a system-chosen loopback port and an upstream loopback port, with
 * one thread per accepted connection. The constructor binds and listens, then starts Run on the
 * acceptor thread. Run starts a Pump for each client under mutex_. Pump copies bytes both ways;
 * while silent_ is set it stops reading, so bytes stay queued in the sockets and the connection
 * stays open. The destructor sets stop_ and joins the threads, each of which sees stop_ within
 * about 50 ms.
 */
#include "tests/support/silentrelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vt {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

}  // namespace

SilentRelay::SilentRelay(int upstreamPort) : upstream_(upstreamPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname then reads the chosen port back.
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // IsValid then returns false, and no thread is started.
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { Run(); });
}

SilentRelay::~SilentRelay() {
    stop_ = true;
    // The acceptor is joined first, so no pump is added while the list is being joined.
    if (acceptor_.joinable()) acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : pumps_) t.join();
    if (listener_ >= 0) ::close(listener_);
}

void SilentRelay::Run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long Run takes to notice stop_.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        pumps_.emplace_back([this, client] { Pump(client); });
    }
}

void SilentRelay::Pump(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(upstream_);
    // With the upstream unreachable, the client is closed at once and sees its connection end.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    char buf[16384];
    while (!stop_) {
        // Nothing is read, so the peers see an open connection that passes no bytes.
        if (silent_) {
            ::usleep(20000);
            continue;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        // Bytes read while silence began still go: they were on their way.
        bool closed = false;
        for (int i = 0; i < 2 && !closed; ++i) {
            // POLLHUP and POLLERR count too, so a closed peer makes read return 0 or an error and
            // ends the pump.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            // Example: 100 bytes read from the client (i 0) are written to the server (p[1]); a
            // short write ends the pump just as a closed peer does.
            closed = n <= 0 || ::write(p[1 - i].fd, buf, std::size_t(n)) != n;
        }
        if (closed) break;
    }
    ::close(client);
    ::close(server);
}

}  // namespace vt
