#pragma once
// The runtime's TCP socket functions over POSIX sockets. A socket is known by its handle;
// the functions with an error out-parameter set it to 0 on success and otherwise to a
// Windows Sockets error code (socketerrors.h), whatever the POSIX layer reported. Every
// call blocks its thread until it completes, fails or its wait runs out.

#include <functional>
#include <string_view>

namespace platform::socket {

// Arguments as the program passes them: address family, socket type, option numbers,
// shutdown directions.
inline constexpr int kAfInet = 2;
inline constexpr int kSockStream = 1;
inline constexpr int kSoKeepAlive = 8;
inline constexpr int kSoSndBuf = 4097;
inline constexpr int kSoRcvBuf = 4098;
// Urgent data delivered in the normal stream (value 0 or not).
inline constexpr int kSoOobInline = 256;
inline constexpr int kShutReceive = 0;
inline constexpr int kShutSend = 1;
inline constexpr int kShutBoth = 2;

// How long SOCKETCONNECT waits for the peer before giving up with 10060.
inline constexpr int kConnectWaitMs = 10000;
// How long one SOCKETRECV waits for data.
inline constexpr int kRecvWaitMs = 100;

// A new socket: IPv4 (family 2) stream (type 1) with protocol 0 (TCP). The handle, or -1
// with the error set.
long SOCKETNEW(int family, int type, int protocol, int& error);
// Keep-alive (8, value 0 or not), urgent data inline (256, value 0 or not) and the send
// and receive buffer sizes (4097, 4098, in bytes). False for another option or a value
// the socket refuses.
bool SOCKETSETOPTION(long socket, int option, long value);
// Connects to host (a dotted address or a name) and port, waiting up to waitMs (10060 when
// it runs out). False with the error set when the connection was not made. whileWaiting,
// when given, runs at least every tickMs while the peer has not answered.
bool SOCKETCONNECT(long socket, int family, std::string_view host, int port, int& error,
                   int waitMs = kConnectWaitMs, const std::function<void()>& whileWaiting = {},
                   int tickMs = 50);
// Sends the first `length` bytes (at most bytes' size), all of them unless the connection
// fails. The count handed over; a failure sets the error. Never raises SIGPIPE.
long SOCKETSEND(long socket, std::string_view bytes, long length, int flags, int& error);
// Fills buffer with what has arrived, at most size bytes, waiting up to kRecvWaitMs for
// the first. The count received: 0 with no error when nothing came within the wait or
// the peer has ended its side (the call then still takes its wait, so a loop does not
// spin); a failed connection (reset, ...) sets the error.
long SOCKETRECV(long socket, char* buffer, long size, int flags, int& error);
// Fills buffer with what has arrived, at most size bytes, waiting up to waitMs for the
// first. Unlike SOCKETRECV it tells silence from the end: ended is set when the peer has
// ended its side (count 0), and the call returns at once then. 0 with neither when the
// wait ran out; a failed connection sets the error.
long SOCKETRECVWAIT(long socket, char* buffer, long size, int waitMs, bool& ended, int& error);
// Ends receiving (0), sending (1) or both (2).
bool SOCKETSHUTDOWN(long socket, int how, int& error);
// Releases the socket.
bool SOCKETCLOSE(long socket, int& error);

// For tests: the next SOCKETCLOSE releases the socket but reports the code as its
// failure; 0 clears.
void FailNextClose(int code);

}  // namespace platform::socket
