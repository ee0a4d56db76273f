#pragma once
// The model of an HCP fiscal printer, for tests: it answers one command at a time through
// the handler registered for the command byte. No I/O: HcpDeviceLink behind a
// pseudo-terminal feeds it.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A command's answer: the reply data after the command byte, or a device error code
// (above 0), sent as the error reply 7F code.
struct HcpAnswer {
    std::string data;
    int error = 0;
};
using HcpHandler = std::function<HcpAnswer(std::string_view params)>;

class HcpDevice {
public:
    // The device's code for a command it does not know.
    static constexpr int kUnknownCommand = 102;

    // Takes over the command; a later call replaces the handler.
    void On(int command, HcpHandler handler);
    // The reply frame's data for one request: the command byte and its answer, or 7F and
    // the error code.
    std::string Handle(int command, std::string_view params);
    // Every command byte received, in order.
    std::vector<int> Commands() const;

private:
    mutable std::mutex mu_;
    std::map<int, HcpHandler> handlers_;
    std::vector<int> commands_;
};

}  // namespace vt
