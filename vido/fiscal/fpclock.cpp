/*
 * NowMs returns the installed function's reading when one is set; otherwise it returns the steady
 * clock in milliseconds.
 */
#include "vido/fiscal/fpclock.h"

#include <chrono>

namespace vido {

namespace {
std::function<long long()>& Installed() {
    // A function-local static, so it exists before its first caller uses it.
    static std::function<long long()> now;
    return now;
}
}  // namespace

long long FpClock::NowMs() {
    if (Installed()) return Installed()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void FpClock::Set(std::function<long long()> now) { Installed() = std::move(now); }

}  // namespace vido
