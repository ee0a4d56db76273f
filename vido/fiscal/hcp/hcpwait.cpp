/*
 * Tracks one exchange's wait. The wait is over after `reads` empty reads, or once reads × readWait
 * milliseconds have passed since construction or Restart, whichever comes first, and each read may
 * wait no longer than the time that is left.
 */
#include "vido/fiscal/hcp/hcpwait.h"

#include <algorithm>

#include "vido/fiscal/fpclock.h"

namespace vido::hcp {

ExchangeWait::ExchangeWait(int reads, int readWaitMs)
    : reads_(std::max(reads, 1)),
      readWaitMs_(std::max(readWaitMs, 0)),
      limitMs_(reads_ * 1LL * readWaitMs_),
      start_(FpClock::NowMs()) {}

void ExchangeWait::Restart() {
    emptyReads_ = 0;
    start_ = FpClock::NowMs();
}

long long ExchangeWait::Elapsed() const { return FpClock::NowMs() - start_; }

int ExchangeWait::NextReadMs() const {
    // e.g. 20 reads of 500 ms give a 10000 ms limit, so with 9800 ms gone the next read waits 200.
    return int(std::clamp<long long>(limitMs_ - Elapsed(), 0, readWaitMs_));
}

void ExchangeWait::Read(bool broughtNothing) {
    if (broughtNothing) ++emptyReads_;
}

bool ExchangeWait::Over() const { return emptyReads_ >= reads_ || Elapsed() >= limitMs_; }

}  // namespace vido::hcp
