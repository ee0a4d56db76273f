#pragma once
// A simulated HCP fiscal printer behind a pseudo-terminal: the driver opens Path() as its
// serial port; a thread of the simulator answers on the master side.

#include <string>
#include <vector>

#include "tests/support/hcpdevice.h"
#include "tests/support/hcplink.h"
#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyHcpDevice {
public:
    PtyHcpDevice() = default;
    PtyHcpDevice(const PtyHcpDevice&) = delete;
    PtyHcpDevice& operator=(const PtyHcpDevice&) = delete;

    bool IsValid() const { return endpoint_.IsValid(); }
    void Stop() { endpoint_.Stop(); }
    const std::string& Path() const { return endpoint_.Path(); }
    HcpDevice& Device() { return device_; }
    HcpDeviceLink& Link() { return link_; }
    void SetFaults(const HcpFaults& faults) { link_.SetFaults(faults); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    std::vector<std::string> LogLines() const { return link_.LogLines(); }

private:
    HcpDevice device_;
    HcpDeviceLink link_{device_};
    // Last: its thread uses the link, so it starts after it and stops before it goes.
    PtyEndpoint endpoint_{[this](std::string_view in) { return link_.Feed(in); }};
};

}  // namespace vt
