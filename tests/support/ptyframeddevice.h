#pragma once
// A simulated framed-protocol fiscal device behind a pseudo-terminal: the driver opens
// Path() as its serial port; a thread of the simulator answers on the master side.

#include <string>
#include <vector>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"
#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyFramedDevice {
public:
    PtyFramedDevice() = default;
    PtyFramedDevice(const PtyFramedDevice&) = delete;
    PtyFramedDevice& operator=(const PtyFramedDevice&) = delete;

    bool IsValid() const { return endpoint_.IsValid(); }
    // Ends the device's thread; the model can then be read safely.
    void Stop() { endpoint_.Stop(); }
    // The terminal the driver opens.
    const std::string& Path() const { return endpoint_.Path(); }
    FramedFiscalDevice& Device() { return device_; }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    void SetPlan(std::vector<FaultStep> steps) { link_.SetPlan(std::move(steps)); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    std::vector<std::string> Heard() const { return link_.Heard(); }
    // Bytes that crossed the line so far, both ways.
    long long LineBytes() const { return endpoint_.LineBytes(); }

private:
    FramedFiscalDevice device_;
    FramedDeviceLink link_{device_};
    // Last: its thread uses the link, so it starts after it and stops before it goes.
    PtyEndpoint endpoint_{[this](std::string_view in) { return link_.Feed(in); }};
};

}  // namespace vt
