#pragma once
// A simulated framed-protocol fiscal device behind a pseudo-terminal: the driver opens
// Path() as its serial port; a thread of the simulator answers on the master side.

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"

namespace vt {

class PtyFramedDevice {
public:
    PtyFramedDevice();
    ~PtyFramedDevice();
    PtyFramedDevice(const PtyFramedDevice&) = delete;
    PtyFramedDevice& operator=(const PtyFramedDevice&) = delete;

    bool IsValid() const { return master_ >= 0; }
    // The terminal the driver opens.
    const std::string& Path() const { return path_; }
    FramedFiscalDevice& Device() { return device_; }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    // Bytes that crossed the line so far, both ways.
    long long LineBytes() const { return lineBytes_; }

private:
    void Run();
    // Sleeps up to ms; false when the simulator is stopping.
    bool Pause(int ms);

    FramedFiscalDevice device_;
    FramedDeviceLink link_{device_};
    int master_ = -1;
    int slave_ = -1;  // held so the terminal lives while no driver has it open
    int wake_[2] = {-1, -1};
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> lineBytes_{0};
    std::thread thread_;
};

}  // namespace vt
