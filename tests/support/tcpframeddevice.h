#pragma once
// A simulated framed-protocol fiscal device listening on 127.0.0.1 (a given or an ephemeral
// port): the same device model and line side as the pseudo-terminal simulator, on a TCP
// endpoint.

#include <string>
#include <vector>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"
#include "tests/support/tcpendpoint.h"

namespace vt {

class TcpFramedDevice {
public:
    // Listens at port, or at one the system picks when it is 0.
    explicit TcpFramedDevice(int port = 0)
        : endpoint_([this](std::string_view in) { return link_.Feed(in); }, port) {}
    TcpFramedDevice(const TcpFramedDevice&) = delete;
    TcpFramedDevice& operator=(const TcpFramedDevice&) = delete;

    bool IsValid() const { return endpoint_.IsValid(); }
    // Ends the device's thread; the model can then be read safely.
    void Stop() { endpoint_.Stop(); }
    static constexpr const char* kHost = TcpEndpoint::kHost;
    int Port() const { return endpoint_.Port(); }
    FramedFiscalDevice& Device() { return device_; }
    void SetFaults(const FramedFaults& faults) { link_.SetFaults(faults); }
    void SetPlan(std::vector<FaultStep> steps) { link_.SetPlan(std::move(steps)); }
    void SetTcpFaults(const TcpFaults& faults) { endpoint_.SetFaults(faults); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    std::vector<std::string> Heard() const { return link_.Heard(); }
    // Connections taken so far, and those the driver has closed again.
    int Accepted() const { return endpoint_.Accepted(); }
    int Ended() const { return endpoint_.Ended(); }

private:
    FramedFiscalDevice device_;
    FramedDeviceLink link_{device_};
    // Last: its thread uses the link, so it starts after it and stops before it goes.
    TcpEndpoint endpoint_;
};

}  // namespace vt
