#pragma once
// A simulated framed-protocol fiscal device behind a pseudo-terminal: the driver opens
// Path() as its serial port; a thread of the simulator answers on the master side.

#include <string>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"
#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyFramedDevice {
public:
    PtyFramedDevice();
    PtyFramedDevice(const PtyFramedDevice&) = delete;
    PtyFramedDevice& operator=(const PtyFramedDevice&) = delete;

    bool IsValid() const { return line_.IsValid(); }
    // Ends the device's thread; the model can then be read safely.
    void Stop() { line_.Stop(); }
    // The terminal the driver opens.
    const std::string& Path() const { return line_.Path(); }
    FramedFiscalDevice& Device() { return device_; }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    // Bytes that crossed the line so far, both ways.
    long long LineBytes() const { return line_.LineBytes(); }

private:
    FramedFiscalDevice device_;
    FramedDeviceLink link_{device_};
    PtyEndpoint line_;  // last: its thread stops before the link goes
};

}  // namespace vt
