/*
 * Runs the far end of a pseudo-terminal on a thread of its own. The constructor opens the pair in
 * raw mode, adds a non-blocking wake pipe and starts Run. Run polls the master and the pipe, drops
 * XON and XOFF when handshake is on, and hands each batch to the handler. It then writes the
 * handler's answers, each after its delay and after any hold. Stop, HangUp and HoldProgram reach
 * the thread through atomics and a byte on the wake pipe, so poll returns at once.
 */
#include "tests/support/ptyendpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vt {

PtyEndpoint::PtyEndpoint(Handler handler) : handler_(std::move(handler)) {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    // A serial port's own start and stop bytes, so software handshake works when asked.
    raw.c_cc[VSTART] = kXon;
    raw.c_cc[VSTOP] = kXoff;
    // On failure master_ is set to -1, so IsValid() is false and no thread starts; the destructor
    // still closes whatever did open.
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0 ||
        pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        master_ = -1;
        return;
    }
    // Close-on-exec keeps the terminal ends out of any process a test starts.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so ReadLine's loop ends once the master is drained instead of blocking the
    // thread.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    // Started last: Run uses master_, the wake pipe and the handler, which must all be set by now.
    thread_ = std::thread([this] { Run(); });
}

void PtyEndpoint::Wake() {
    // A full pipe makes the write fail, but then a wake byte is already waiting, so poll still
    // returns.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
}

void PtyEndpoint::Stop() {
    stop_ = true;
    Wake();
    // A second Stop finds the thread already joined and returns at once.
    if (thread_.joinable()) thread_.join();
}

PtyEndpoint::~PtyEndpoint() {
    Stop();
    // After a hang-up the thread has already closed the master, and closing it again here would
    // hit a freed descriptor.
    if (master_ >= 0 && !masterClosed_) close(master_);
    for (int fd : {slave_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

bool PtyEndpoint::HoldPort(bool on) {
    // LOCK_NB makes a refused lock return false at once instead of waiting for it.
    return slave_ >= 0 && flock(slave_, on ? LOCK_EX | LOCK_NB : LOCK_UN) == 0;
}

void PtyEndpoint::HangUp() {
    hangUp_ = true;
    Wake();
}

bool PtyEndpoint::SoftwareHandshake() const {
    termios t{};
    return slave_ >= 0 && tcgetattr(slave_, &t) == 0 && (t.c_iflag & IXON);
}

bool PtyEndpoint::HoldProgram(bool on) {
    // After a hang-up the master may be closed, so nothing is written; the byte counts in
    // LineBytes even if the write fails.
    if (hangUp_ || !SoftwareHandshake()) return false;
    const char byte = on ? kXoff : kXon;
    lineBytes_ += 1;
    return write(master_, &byte, 1) == 1;
}

std::string PtyEndpoint::ReadLine(int line) {
    std::string in;
    char buf[512];
    // Reads until read returns 0 or fails, which is EAGAIN once the master is drained.
    for (ssize_t n; (n = read(line, buf, sizeof buf)) > 0;) in.append(buf, std::size_t(n));
    lineBytes_ += static_cast<long long>(in.size());
    return in;
}

// Under handshake "ab" XOFF "c" gives "abc" and sets held_; XOFF then XON in one batch leaves
// held_ false.
std::string PtyEndpoint::TakeFlow(std::string in) {
    if (!SoftwareHandshake()) return in;
    std::string data;
    for (char c : in) {
        if (c == kXoff) held_ = true;
        else if (c == kXon) held_ = false;
        else data += c;
    }
    return data;
}

bool PtyEndpoint::WaitWhileHeld(int line, std::string& early) {
    // Polls in 50 ms steps; data that arrives during the hold goes to early, and the next Run turn
    // hands it on.
    while (held_ && !stop_ && !hangUp_ && SoftwareHandshake()) {
        pollfd fds[2] = {{line, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, 50);
        early += TakeFlow(ReadLine(line));
    }
    // Clears the hold when the program turned handshake off, so an old XOFF does not hold later
    // answers.
    held_ = held_ && SoftwareHandshake();
    return !stop_;
}

bool PtyEndpoint::Pause(int ms) {
    if (ms <= 0) return !stop_;
    pollfd pfd{wake_[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // A hang-up cuts the pause short, so the remaining answers are dropped without waiting.
        if (left.count() <= 0 || hangUp_) break;
        poll(&pfd, 1, int(left.count()));
    }
    return !stop_;
}

void PtyEndpoint::Run() {
    char buf[512];
    int line = master_;
    std::string early;  // bytes that came while the program held the answers
    while (!stop_) {
        if (hangUp_ && line >= 0) {
            // Without its master the terminal fails every further write and open.
            close(line);
            line = -1;
            masterClosed_ = true;
        }
        // A batch collected while the answers were held comes first, without a new poll.
        std::string in = std::move(early);
        early.clear();
        if (in.empty()) {
            // The 200 ms timeout lets stop_ be seen even if a wake byte is missed; after a hang-up
            // line is -1, and poll ignores it.
            pollfd fds[2] = {{line, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
            // Drains the wake pipe; a byte left in it would make every later poll return at once.
            if (fds[1].revents & POLLIN)
                while (read(wake_[0], buf, sizeof buf) > 0) {
                }
            if (stop_ || line < 0) continue;
            std::string got = ReadLine(line);
            if (got.empty()) {
                // Hang-up with no program attached: poll would return at once, so rest.
                if (fds[0].revents & (POLLHUP | POLLERR)) Pause(20);
                continue;
            }
            in = TakeFlow(std::move(got));
            // A batch of nothing but XON and XOFF is not handed on.
            if (in.empty()) continue;
        }
        // Each answer waits its waitMs and then any XOFF; a stop in either ends Run, and a hang-up
        // drops the rest.
        for (const auto& out : handler_(in)) {
            if (!Pause(out.waitMs) || !WaitWhileHeld(line, early)) return;
            if (hangUp_) break;
            lineBytes_ += static_cast<long long>(out.bytes.size());
            (void)!write(line, out.bytes.data(), out.bytes.size());
        }
    }
}

}  // namespace vt
