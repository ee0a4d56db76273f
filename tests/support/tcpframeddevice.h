#pragma once
// A simulated framed-protocol fiscal device listening on 127.0.0.1 (an ephemeral port): a
// thread of the simulator takes one connection at a time and answers on it through the
// same device model and line side as the pseudo-terminal simulator.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"

namespace vt {

// What the network side does wrong on purpose.
struct TcpFaults {
    bool closeMidReply = false;  // sends half of each reply, then closes its side
    bool resetMidReply = false;  // sends half of each reply, then resets the connection
    bool resetOnAccept = false;  // resets every connection 20 ms after taking it
};

class TcpFramedDevice {
public:
    TcpFramedDevice();
    ~TcpFramedDevice();
    TcpFramedDevice(const TcpFramedDevice&) = delete;
    TcpFramedDevice& operator=(const TcpFramedDevice&) = delete;

    bool IsValid() const { return listener_ >= 0; }
    static constexpr const char* kHost = "127.0.0.1";
    int Port() const { return port_; }
    FramedFiscalDevice& Device() { return device_; }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    void SetTcpFaults(const TcpFaults& faults);
    std::vector<std::string> Requests() const { return link_.Requests(); }
    // Connections taken so far, and those the driver has closed again.
    int Accepted() const { return accepted_; }
    int Ended() const { return ended_; }

private:
    void Run();
    void Serve(int fd);
    // Sends a reply as the faults say; false when the connection is done with.
    bool Reply(int fd, const std::string& bytes, const TcpFaults& faults);
    // Sleeps up to ms; false when the simulator is stopping.
    bool Pause(int ms);
    TcpFaults Faults() const;

    FramedFiscalDevice device_;
    FramedDeviceLink link_{device_};
    mutable std::mutex mu_;
    TcpFaults tcpFaults_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::atomic<int> ended_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, so nobody else takes it, but not
// listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vt
