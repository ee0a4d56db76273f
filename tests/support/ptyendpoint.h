#pragma once
// The far end of a simulated serial line: a pseudo-terminal whose terminal side the program
// opens as its serial port (Path()), and a thread that hands every batch of bytes from the
// line to the simulator and writes its answers back. The device simulators build on it.
//
// When the program asks its port for software handshake (XON/XOFF), the endpoint keeps
// it as a device does: XOFF and XON from the line are not handed on, XOFF holds the
// answers until XON comes, and HoldProgram stops the program's sending. Without it those
// bytes are data like any other.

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
    // Whether the program has asked its port for software handshake.
    bool SoftwareHandshake() const;
    // Sends XOFF (on) or XON (off) to the program, as a busy device does. False, and
    // nothing sent, when the program has not asked for software handshake.
    bool HoldProgram(bool on);

    static constexpr char kXon = 0x11;
    static constexpr char kXoff = 0x13;

private:
    void Run();
    // Sleeps up to ms; false when the endpoint is stopping.
    bool Pause(int ms);
    void Wake();
    // What can be read from the line now, counted.
    std::string ReadLine(int line);
    // The bytes without XON and XOFF under software handshake, which hold or free the
    // answers; the bytes as they are otherwise.
    std::string TakeFlow(std::string in);
    // While the program holds the answers, reads on for its XON; what else comes meanwhile
    // goes to early. False when the endpoint is stopping.
    bool WaitWhileHeld(int line, std::string& early);

    Handler handler_;
    int master_ = -1;
    int slave_ = -1;             // held so the terminal lives while the program has it closed
    bool masterClosed_ = false;  // by the thread, on a hang-up
    bool held_ = false;          // the program sent XOFF; the thread's own
    int wake_[2] = {-1, -1};
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hangUp_{false};
    std::atomic<long long> lineBytes_{0};
    std::thread thread_;
};

}  // namespace vt
