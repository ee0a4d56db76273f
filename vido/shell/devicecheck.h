#pragma once
// The window shown while the start reaches the fiscal device: which device, where the
// settings put it, and how long one that does not answer may keep the start waiting. The
// check holds the program without looking at the cashier's keys; without it the screen
// would stay empty until the driver gives up.

#include <memory>
#include <string>

class QWidget;

namespace vido {

// The window's last line: "Ako uredjaj ne odgovara, provera traje najvise 31 s." for a limit
// of 30 001 to 31 000 ms.
std::string CheckLimitText(long long limitMs);

class DeviceCheck {
public:
    // The window's object name, for whoever looks for it among the top-level windows.
    static constexpr const char* kName = "DeviceCheck";

    // Shows the window, painted before the check begins; none for a limit of 0 (a device that
    // is never waited for) or without a window system.
    DeviceCheck(const std::string& device, const std::string& place, long long limitMs);
    ~DeviceCheck();
    DeviceCheck(const DeviceCheck&) = delete;
    DeviceCheck& operator=(const DeviceCheck&) = delete;

    // The check is over: the window goes (before a message of the start's own).
    void End();

private:
    std::unique_ptr<QWidget> window_;
};

}  // namespace vido
