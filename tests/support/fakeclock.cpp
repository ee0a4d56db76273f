/*
 * Installs a scaled steady-time source as the drivers' clock for this object's life, and removes
 * it on destruction.
 */
#include "tests/support/fakeclock.h"

#include <chrono>

#include "vido/fiscal/fpclock.h"

namespace vt {

namespace {
long long SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FakeClock::FakeClock(long long factor) : factor_(factor), start_(SteadyMs()) {
    vido::FpClock::Set([this] { return NowMs(); });
}

FakeClock::~FakeClock() { vido::FpClock::Set(nullptr); }

// Factor 1000, 3 real ms elapsed, Advance(50): 3*1000+50 = 3050 ms.
long long FakeClock::NowMs() const { return (SteadyMs() - start_) * factor_ + jumped_; }

}  // namespace vt
