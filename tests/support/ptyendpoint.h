#pragma once
// The far end of a simulated serial line: a pseudo-terminal whose terminal side the program
// opens as its serial port (Path()), and a thread that hands every batch of bytes from the
// line to the simulator and writes its answers back. The device simulators build on it.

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
    using Output = LineOutput;
    // Runs on the endpoint's thread with each batch of bytes from the line.
    using Handler = std::function<std::vector<Output>(std::string_view in)>;

    explicit PtyEndpoint(Handler handler);
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool IsValid() const { return master_ >= 0; }
    // Ends the thread; what the handler recorded can then be read safely.
    void Stop();
    // The terminal the program opens.
    const std::string& Path() const { return path_; }
    // Bytes that crossed the line so far, both ways.
    long long LineBytes() const { return lineBytes_; }
    // While held, the terminal is locked as another program holding the port would lock
    // it: the program's open of the port fails. False when the lock was refused.
    bool HoldPort(bool on);
    // Drops the line (the far end closes): the program's further writes fail. Safe from
    // the handler and from any other thread.
    void HangUp();

private:
    void Run();
    // Sleeps up to ms; false when the endpoint is stopping.
    bool Pause(int ms);
    void Wake();

    Handler handler_;
    int master_ = -1;
    int slave_ = -1;             // held so the terminal lives while the program has it closed
    bool masterClosed_ = false;  // by the thread, on a hang-up
    int wake_[2] = {-1, -1};
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hangUp_{false};
    std::atomic<long long> lineBytes_{0};
    std::thread thread_;
};

}  // namespace vt
