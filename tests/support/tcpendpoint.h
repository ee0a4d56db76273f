#pragma once
// The far end of a simulated network device: a listener on 127.0.0.1 on a port given or
// one the system chose, and a thread that takes one connection at a time, hands every batch
// of bytes from it to the simulator and writes its answers back. The device simulators that
// drivers reach over TCP build on it, as the serial ones build on PtyEndpoint.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/lineoutput.h"

namespace vt {

// What the network side does wrong on purpose.
struct TcpFaults {
    bool closeMidReply = false;  // sends half of each reply, then closes its side
    bool resetMidReply = false;  // sends half of each reply, then resets the connection
    bool resetOnAccept = false;  // resets every connection 20 ms after taking it
};

class TcpEndpoint {
public:
    // Runs on the endpoint's thread with each batch of bytes from a connection.
    using Handler = std::function<std::vector<LineOutput>(std::string_view in)>;

    // Listens at port, or at one the system picks when it is 0.
    explicit TcpEndpoint(Handler handler, int port = 0);
    ~TcpEndpoint();
    TcpEndpoint(const TcpEndpoint&) = delete;
    TcpEndpoint& operator=(const TcpEndpoint&) = delete;

    bool IsValid() const { return listener_ >= 0; }
    // Ends the thread; what the handler recorded can then be read safely.
    void Stop();
    static constexpr const char* kHost = "127.0.0.1";
    int Port() const { return port_; }
    void SetFaults(const TcpFaults& faults);
    // Connections taken so far, and those the peer has closed again.
    int Accepted() const { return accepted_; }
    int Ended() const { return ended_; }

private:
    void Run();
    void Serve(int fd);
    // Sends a reply as the faults say; false when the connection is done with.
    bool Reply(int fd, const std::string& bytes, const TcpFaults& faults);
    // Sleeps up to ms; false when the endpoint is stopping.
    bool Pause(int ms);
    TcpFaults Faults() const;

    Handler handler_;
    mutable std::mutex mu_;
    TcpFaults faults_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::atomic<int> ended_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, so nobody else takes it, but not
// listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vt
