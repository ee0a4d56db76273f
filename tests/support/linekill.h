#pragma once
// Ends a program with SIGKILL at the moment a device takes a given sale line, the first
// payment or the close, before the device answers it: the program dies with it on the paper
// and no reply read. Every simulated device reaches it through its fiscal state
// (FiscalDeviceModel), whatever its protocol.

#include <sys/types.h>

#include <mutex>

namespace vt {

class LineKill {
public:
    // The steps past the sale lines.
    static constexpr int kAfterPayment = 1000;
    static constexpr int kAfterClose = 1001;

    // From now on, the process pid is killed right after the receipt's line-th sale line
    // (from 1) is taken, or the step named above, once; pid 0 takes it off.
    void Set(pid_t pid, int line);
    // The device took a sale line; `count` lines are on the open receipt now. Kills when it
    // is the set one and waits (two seconds at most) until the process is gone, so the
    // reply that follows finds no one.
    void Taken(int count);
    // The device took a payment part (its first fires kAfterPayment), or closed the receipt.
    void Paid() { Taken(kAfterPayment); }
    void Closed() { Taken(kAfterClose); }
    // Whether the kill was sent since the last Set.
    bool Sent() const;

private:
    mutable std::mutex mu_;
    pid_t pid_ = 0;
    int line_ = 0;
    bool sent_ = false;
};

}  // namespace vt
