#pragma once
// Ends a program with SIGKILL at the moment a device takes a given sale line, before the
// device answers it: the program dies with the line on the paper and no reply read. Every
// simulated device reaches it through its fiscal state (FiscalDeviceModel), whatever its
// protocol.

#include <sys/types.h>

#include <mutex>

namespace vt {

class LineKill {
public:
    // From now on, the process pid is killed right after the receipt's line-th sale line
    // (from 1) is taken, once; pid 0 takes it off.
    void Set(pid_t pid, int line);
    // The device took a sale line; `count` lines are on the open receipt now. Kills when it
    // is the set one and waits (two seconds at most) until the process is gone, so the
    // reply that follows finds no one.
    void Taken(int count);
    // Whether the kill was sent since the last Set.
    bool Sent() const;

private:
    mutable std::mutex mu_;
    pid_t pid_ = 0;
    int line_ = 0;
    bool sent_ = false;
};

}  // namespace vt
