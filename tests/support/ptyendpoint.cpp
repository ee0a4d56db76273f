#include "tests/support/ptyendpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tests/support/wakepause.h"

namespace vt {

PtyEndpoint::PtyEndpoint(Feed feed) : feed_(std::move(feed)) {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        master_ = -1;
        return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    thread_ = std::thread([this] { Run(); });
}

void PtyEndpoint::Stop() {
    stop_ = true;
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
}

PtyEndpoint::~PtyEndpoint() {
    Stop();
    for (int fd : {master_, slave_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

bool PtyEndpoint::Pause(int ms) { return PauseUnlessStopped(wake_[0], stop_, ms); }

void PtyEndpoint::Run() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    char buf[512];
    while (!stop_) {
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (stop_) break;
        std::string in;
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) in.append(buf, std::size_t(n));
        lineBytes_ += static_cast<long long>(in.size());
        if (in.empty()) {
            // Hang-up with no driver attached: poll would return at once, so rest a little.
            if (fds[0].revents & (POLLHUP | POLLERR)) Pause(20);
            continue;
        }
        for (const auto& out : feed_(in)) {
            if (!Pause(out.waitMs)) return;
            lineBytes_ += static_cast<long long>(out.bytes.size());
            (void)!write(master_, out.bytes.data(), out.bytes.size());
        }
    }
}

}  // namespace vt
