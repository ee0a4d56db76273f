#pragma once
// How long the local XML service driver waits, kept in the program's settings file
// (section "fiscal"): for the connection, for the whole reply (the longest: a daily report
// may print for a while), and for the reply to a state query, which prints nothing (the
// device check at the start is one connection and one such query when the service is
// silent). The sale's documents have limits of their own within the longest: the receipt
// document as long as its lines may take to print, the payment what the receipt's end
// takes, and the state query that settles a silence seconds. And the host used when the
// settings give none.

#include <cstddef>

#include "vido/fiscal/tcplink.h"

namespace vido::hcpbest {

inline constexpr const char* kConnectWaitKey = "fiscal/hcpbest_connect_ms";
inline constexpr const char* kReadWaitKey = "fiscal/hcpbest_read_ms";
inline constexpr const char* kQueryWaitKey = "fiscal/hcpbest_query_ms";
inline constexpr int kDefaultConnectWait = 5000;
inline constexpr int kDefaultReadWait = 120000;
inline constexpr int kDefaultQueryWait = 10000;
// The receipt document: the service opens the receipt and prints every line before it
// answers. A fiscal printer behind it takes well under a second a line, header and all; the
// limit leaves several times that, so a 3-line receipt is given up after 11.5 s, not 120 s.
inline constexpr int kReceiptBaseWait = 10000;
inline constexpr int kReceiptLineWait = 500;
// The payment document: the totals, the tax lines, the payments, the fiscal footer and the
// cut, a few seconds of printing.
inline constexpr int kPaymentWait = 20000;
// The state query right after a document went unanswered: a service that answers at all
// answers it at once; the sale's stop then tells the cashier.
inline constexpr int kSettleWait = 3000;
inline constexpr const char* kDefaultHost = "localhost";
inline constexpr int kDefaultPort = 3535;
// The largest reply taken: the device's whole article list, 20 000 articles of at most
// 256 bytes (the devices hold a few thousand).
inline constexpr std::size_t kMaxReplyBytes = 20'000 * 256;

// The settings in milliseconds; the default when one is missing or not a positive number.
int ConnectWait();
int ReadWait();
// Never longer than ReadWait.
int QueryWait();
// The receipt document of that many lines, the payment document, the state query after a
// silence: each never longer than ReadWait (the state query than QueryWait).
int ReceiptWait(std::size_t lines);
int PaymentWait();
int SettleWait();

// The waits of one message: for the connection, for the reply, and the longest the whole
// may take, the state query that settles a lost reply (settleMs) included. A settling query
// (within) makes its connection within its reply's limit too.
struct MessageWaits {
    int connectMs = 0;
    int replyMs = 0;
    int settleMs = 0;
    bool within = false;
    long long wholeMs = 0;
};
MessageWaits WaitsOf(int replyMs, int settleMs, bool within, int connectMs);
// Connected after elapsedMs: how long the reply is awaited, and the longest the wait's window
// says is left (the settling query after it included).
struct ReplyWait {
    int waitMs = 0;
    long long shownMs = 0;
};
ReplyWait ReplyWaitAfter(const MessageWaits& waits, long long elapsedMs);

// The link of one message: urgent data inline. The wait is set per message.
FpTcpLink::Options LinkOptions();

}  // namespace vido::hcpbest
