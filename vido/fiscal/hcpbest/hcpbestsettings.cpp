/*
 * Reads the wait settings and derives each document's limit, capped by the setting it falls under.
 * It then turns these into one message's connect, reply and whole waits.
 */
#include "vido/fiscal/hcpbest/hcpbestsettings.h"

#include <algorithm>

#include "vido/shell/settings.h"

namespace vido::hcpbest {

int ConnectWait() { return Settings().Positive(kConnectWaitKey, kDefaultConnectWait); }

int ReadWait() { return Settings().Positive(kReadWaitKey, kDefaultReadWait); }

int QueryWait() {
    return std::min(Settings().Positive(kQueryWaitKey, kDefaultQueryWait), ReadWait());
}

int ReceiptWait(std::size_t lines) {
    // Example: 3 lines give 10000 + 3*500 = 11500 ms, unless the read setting is shorter.
    const long long wait = kReceiptBaseWait + kReceiptLineWait * static_cast<long long>(lines);
    return static_cast<int>(std::min<long long>(wait, ReadWait()));
}

int PaymentWait() { return std::min(kPaymentWait, ReadWait()); }

int SettleWait() { return std::min(kSettleWait, QueryWait()); }

MessageWaits WaitsOf(int replyMs, int settleMs, bool within, int connectMs) {
    MessageWaits w;
    w.replyMs = replyMs;
    w.settleMs = settleMs;
    w.within = within;
    w.connectMs = within ? std::min(connectMs, replyMs) : connectMs;
    // A settling query's connection counts inside the reply's time, so only a connection outside
    // it adds to the whole.
    w.wholeMs = (within ? 0LL : connectMs) + replyMs + settleMs;
    return w;
}

ReplyWait ReplyWaitAfter(const MessageWaits& waits, long long elapsedMs) {
    const long long left = waits.within ? waits.replyMs - elapsedMs : waits.replyMs;
    // At least 1 ms is awaited even when the connection used up the whole reply time. The shown
    // time adds the settling query.
    const int wait = static_cast<int>(std::max(1LL, left));
    return {wait, wait + 0LL + waits.settleMs};
}

FpTcpLink::Options LinkOptions() {
    FpTcpLink::Options o;
    o.socketOptions = {{platform::socket::kSoOobInline, 1}};
    return o;
}

}  // namespace vido::hcpbest
