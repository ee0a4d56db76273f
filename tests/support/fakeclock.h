#pragma once
// The drivers' clock run faster for a test's life: a reply wait of minutes ends in
// milliseconds. Time runs `factor` times as fast as the steady clock, and Advance jumps it.

#include <atomic>

namespace vt {

class FakeClock {
public:
    explicit FakeClock(long long factor = 1000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(long long ms) { jumped_ += ms; }
    long long NowMs() const;

private:
    long long factor_;
    long long start_;
    std::atomic<long long> jumped_{0};
};

}  // namespace vt
