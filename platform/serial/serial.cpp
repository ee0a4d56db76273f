/*
 * Serial ports by number on POSIX terminals. COM_OPEN opens the device ComPortPath names, claims
 * it exclusively, sets raw mode and records it in a table. Every other call looks the port up by
 * number and fails or returns empty when it is not open, so COM_OPEN must come first and COM_CLOSE
 * ends its use. Find hands out copies, so the fd is used outside the lock and fields change only
 * through Update.
 */
#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/serial/comports.h"
#include "platform/serial/lineparams.h"

namespace platform::serial {

namespace {

struct Port {
    // readMode 2 with readWaitMs above 0 makes COM_READ wait for data; sendMode 1 makes COM_SEND
    // wait for buffer room; lineCalls counts DTR and RTS requests.
    int fd = -1;
    int readMode = 0;
    int readWaitMs = 0;
    int sendMode = 1;
    int lineCalls = 0;
};

// Open ports by number. A port is used from one thread at a time (the driver's); the lock
// only guards the table.
std::mutex& TableLock() {
    static std::mutex mu;
    return mu;
}
std::map<int, Port>& Table() {
    static std::map<int, Port> table;
    return table;
}

// A copy of the port's state, or fd -1 when it is not open.
Port Find(int port) {
    std::lock_guard lock(TableLock());
    auto it = Table().find(port);
    return it == Table().end() ? Port{} : it->second;
}

template <class F>
bool Update(int port, F&& change) {
    std::lock_guard lock(TableLock());
    auto it = Table().find(port);
    if (it == Table().end()) return false;
    change(it->second);
    return true;
}

// Changes the port's termios through `change`; false when either step is refused.
template <class F>
bool Reconfigure(int port, F&& change) {
    // Read, change, write back, so any setting change leaves alone is kept.
    Port p = Find(port);
    if (p.fd < 0) return false;
    termios t{};
    if (tcgetattr(p.fd, &t) != 0) return false;
    if (!change(t)) return false;
    return tcsetattr(p.fd, TCSANOW, &t) == 0;
}

bool SetLine(int port, int line, bool on) {
    // The call is counted before the ioctl, so a refused change still counts.
    if (!Update(port, [](Port& p) { ++p.lineCalls; })) return false;
    Port p = Find(port);
    return ioctl(p.fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

bool WaitFor(int fd, short events, int ms) {
    pollfd pfd{fd, events, 0};
    int rc;
    // Retries when a signal interrupts; true only when the event arrived, false on timeout or
    // error.
    do rc = poll(&pfd, 1, ms);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

}  // namespace

bool COM_OPEN(int port) {
    // The lock is held across the open, so two callers cannot both register the same number.
    std::lock_guard lock(TableLock());
    if (Table().count(port)) return false;
    std::string path = ComPortPath(port);
    // O_NONBLOCK keeps the open from waiting on modem lines and makes reads and writes return at
    // once; O_NOCTTY keeps the port from becoming a controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // TIOCEXCL keeps other programs out (root excepted); the lock keeps out every other
    // opener that asks for it, root included.
    termios t{};
    if (!isatty(fd) || tcgetattr(fd, &t) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return false;
    }
    MakeRaw(t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        close(fd);
        return false;
    }
    // Only fd is given, so the modes start at their defaults, with sendMode 1.
    Table()[port] = Port{fd};
    return true;
}

bool COM_INIT(int port, int baud, std::string_view parity, int dataBits, int stopBits) {
    speed_t speed{};
    // An unsupported rate is refused before the port is touched.
    if (!BaudToSpeed(baud, &speed)) return false;
    return Reconfigure(port, [&](termios& t) {
        if (!SetFraming(t, parity, dataBits, stopBits)) return false;
        return cfsetispeed(&t, speed) == 0 && cfsetospeed(&t, speed) == 0;
    });
}

bool COM_HARD(int port, bool on) {
    return Reconfigure(port, [&](termios& t) {
        if (on) t.c_cflag |= CRTSCTS;
        else t.c_cflag &= ~CRTSCTS;
        return true;
    });
}

bool COM_SOFT(int port, bool on) {
    return Reconfigure(port, [&](termios& t) {
        if (on) t.c_iflag |= IXON | IXOFF;
        else t.c_iflag &= ~(IXON | IXOFF | IXANY);
        return true;
    });
}

bool COM_DTR(int port, bool on) { return SetLine(port, TIOCM_DTR, on); }
bool COM_RTS(int port, bool on) { return SetLine(port, TIOCM_RTS, on); }

int COM_LINECALLS(int port) { return Find(port).lineCalls; }

bool COM_READMODE(int port, int mode, int waitMs) {
    return Update(port, [&](Port& p) {
        p.readMode = mode;
        // A negative wait counts as no wait.
        p.readWaitMs = waitMs < 0 ? 0 : waitMs;
    });
}

bool COM_SENDMODE(int port, int mode) {
    return Update(port, [&](Port& p) { p.sendMode = mode; });
}

bool COM_FLUSH(int port) {
    Port p = Find(port);
    return p.fd >= 0 && tcflush(p.fd, TCIFLUSH) == 0;
}

bool COM_SFLUSH(int port) {
    Port p = Find(port);
    return p.fd >= 0 && tcflush(p.fd, TCOFLUSH) == 0;
}

long COM_SEND(int port, std::string_view bytes) {
    Port p = Find(port);
    if (p.fd < 0) return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(p.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A hard error after some bytes still returns the count sent, so -1 means nothing went
        // out.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return done ? long(done) : -1;
        // The port's buffer is full: wait for room when asked to hand over everything.
        if (p.sendMode != 1 || !WaitFor(p.fd, POLLOUT, 1000)) break;
    }
    // With sendMode other than 1, or after a second with no room, the count so far is returned,
    // which can be short.
    return long(done);
}

std::string COM_READ(int port) {
    Port p = Find(port);
    std::string out;
    if (p.fd < 0) return out;
    // Only the first data is waited for; after that, what has arrived is taken, 512 bytes per
    // read.
    if (p.readMode == 2 && p.readWaitMs > 0) WaitFor(p.fd, POLLIN, p.readWaitMs);
    char buf[512];
    for (;;) {
        ssize_t n = read(p.fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // nothing more now (EAGAIN), end of input or an error
    }
    return out;
}

bool COM_CLOSE(int port) {
    int fd;
    {
        std::lock_guard lock(TableLock());
        auto it = Table().find(port);
        if (it == Table().end()) return false;
        fd = it->second.fd;
        // The entry is removed under the lock; the release and close happen outside it on the
        // saved fd.
        Table().erase(it);
    }
    ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    return close(fd) == 0;
}

}  // namespace platform::serial
