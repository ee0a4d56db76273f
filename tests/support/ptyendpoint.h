#pragma once
// The device end of a pseudo-terminal for the device simulators: a driver opens Path() as
// its serial port; a thread reads what the driver wrote, hands it to the simulator's line
// side and writes back what that answers, each piece after its wait.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/lineoutput.h"

namespace vt {

class PtyEndpoint {
public:
    using Feed = std::function<std::vector<LineOutput>(std::string_view)>;

    // The thread starts at once and calls feed with every read.
    explicit PtyEndpoint(Feed feed);
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool IsValid() const { return master_ >= 0; }
    // Ends the thread; the simulator's model can then be read safely.
    void Stop();
    // The terminal the driver opens.
    const std::string& Path() const { return path_; }
    // Bytes that crossed the line so far, both ways.
    long long LineBytes() const { return lineBytes_; }

private:
    void Run();
    // Sleeps up to ms; false when the endpoint is stopping.
    bool Pause(int ms);

    Feed feed_;
    int master_ = -1;
    int slave_ = -1;  // held so the terminal lives while no driver has it open
    int wake_[2] = {-1, -1};
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> lineBytes_{0};
    std::thread thread_;
};

}  // namespace vt
