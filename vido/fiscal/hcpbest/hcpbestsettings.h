#pragma once
// How long the local XML service driver waits, kept in the program's settings file
// (section "fiscal"): for the connection, for the whole reply (a daily report may print for
// a while), and for the reply to a state query, which prints nothing (the device check at
// the start is one connection and one such query when the service is silent). And the host
// used when the settings give none.

#include <cstddef>

#include "vido/fiscal/tcplink.h"

namespace vido::hcpbest {

inline constexpr const char* kConnectWaitKey = "fiscal/hcpbest_connect_ms";
inline constexpr const char* kReadWaitKey = "fiscal/hcpbest_read_ms";
inline constexpr const char* kQueryWaitKey = "fiscal/hcpbest_query_ms";
inline constexpr int kDefaultConnectWait = 5000;
inline constexpr int kDefaultReadWait = 120000;
inline constexpr int kDefaultQueryWait = 10000;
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

// The link of one message: urgent data inline. The wait is set per message.
FpTcpLink::Options LinkOptions();

}  // namespace vido::hcpbest
