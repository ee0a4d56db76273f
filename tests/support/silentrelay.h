#pragma once
// A TCP relay on 127.0.0.1 in front of a server: it passes bytes both ways until told to fall
// silent, then keeps every connection open and passes nothing (a hung server, or a network
// that swallows everything), as long as it is silent. New connections are taken and join
// the silence too.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {

class SilentRelay {
public:
    explicit SilentRelay(int upstreamPort);
    ~SilentRelay();
    SilentRelay(const SilentRelay&) = delete;
    SilentRelay& operator=(const SilentRelay&) = delete;

    bool IsValid() const { return listener_ >= 0; }
    int Port() const { return port_; }
    void SetSilent(bool silent) { silent_ = silent; }

private:
    void Run();
    void Pump(int client);

    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

}  // namespace vt
