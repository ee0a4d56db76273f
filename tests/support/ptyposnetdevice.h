#pragma once
// A simulated escape-framed fiscal printer behind a pseudo-terminal: the driver opens
// Path() as its serial port; a thread of the simulator answers on the master side.

#include <string>
#include <vector>

#include "tests/support/posnetdevice.h"
#include "tests/support/posnetlink.h"
#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyPosNetDevice {
public:
    PtyPosNetDevice() = default;
    ~PtyPosNetDevice() { Stop(); }
    PtyPosNetDevice(const PtyPosNetDevice&) = delete;
    PtyPosNetDevice& operator=(const PtyPosNetDevice&) = delete;

    bool IsValid() const { return endpoint_.IsValid(); }
    void Stop() {
        link_.Release(true);
        endpoint_.Stop();
    }
    const std::string& Path() const { return endpoint_.Path(); }
    long long LineBytes() const { return endpoint_.LineBytes(); }
    PosNetDevice& Device() { return device_; }
    PosNetDeviceLink& Link() { return link_; }
    void SetFaults(const PosNetFaults& faults) { link_.SetFaults(faults); }
    std::vector<std::string> Requests() const { return link_.Requests(); }

private:
    PosNetDevice device_;
    PosNetDeviceLink link_{device_};
    // Last: its thread uses the link, so it starts after it and stops before it goes.
    PtyEndpoint endpoint_{[this](std::string_view in) { return link_.Feed(in); }};
};

}  // namespace vt
