#pragma once
// The simulated DP 25 printer behind a pseudo-terminal: the driver opens Path() as its
// serial port; a thread of the simulator answers on the master side.

#include <string>
#include <utility>
#include <vector>

#include "tests/support/dp25device.h"
#include "tests/support/framedlink.h"
#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyDp25Device {
public:
    PtyDp25Device() = default;
    PtyDp25Device(const PtyDp25Device&) = delete;
    PtyDp25Device& operator=(const PtyDp25Device&) = delete;

    bool IsValid() const { return endpoint_.IsValid(); }
    void Stop() { endpoint_.Stop(); }
    const std::string& Path() const { return endpoint_.Path(); }
    Dp25Device& Device() { return device_; }
    FiscalDeviceModel& Model() { return device_.Model(); }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    void SetPlan(std::vector<FaultStep> steps) { link_.SetPlan(std::move(steps)); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    std::vector<std::string> Heard() const { return link_.Heard(); }
    long long LineBytes() const { return endpoint_.LineBytes(); }

private:
    Dp25Device device_;
    FramedDeviceLink link_{device_};
    // Last: its thread uses the link, so it starts after it and stops before it goes.
    PtyEndpoint endpoint_{[this](std::string_view in) { return link_.Feed(in); }};
};

}  // namespace vt
