#pragma once
// The runtime's serial-port functions over POSIX termios. A port is known by its number
// (1 = the first port); comports.h maps the number to a device path. Each open port is
// held exclusively by this program, in raw, binary-clean mode. Every function returns
// false (or nothing) for a port that is not open.

#include <string>
#include <string_view>

namespace platform::serial {

// Opens the port for this program alone: no other open of the same device succeeds while
// it is held (another program's, or a second one of ours). False when the path cannot be
// opened, is no terminal, or is held elsewhere.
bool COM_OPEN(int port);
// Line parameters: baud rate, parity "N", "E" or "O", 5 to 8 data bits, 1 or 2 stop
// bits. False for a value the port does not take; the port keeps its previous setting.
bool COM_INIT(int port, int baud, std::string_view parity, int dataBits, int stopBits);
// Hardware (RTS/CTS) and software (XON/XOFF) flow control on or off.
bool COM_HARD(int port, bool on);
bool COM_SOFT(int port, bool on);
// Sets the DTR or RTS line. A line the device has none of (a pseudo-terminal) gives false.
bool COM_DTR(int port, bool on);
bool COM_RTS(int port, bool on);
// How often COM_DTR and COM_RTS were called for the port since it was opened (0 for a
// port that is not open): a device that must keep its modem lines can be checked.
int COM_LINECALLS(int port);
// How COM_READ waits: mode 2 waits up to `waitMs` milliseconds for the first byte, any
// other mode returns at once. A new port returns at once.
bool COM_READMODE(int port, int mode, int waitMs);
// How COM_SEND hands bytes over: mode 1 waits until the port has taken all of them, any
// other mode hands over what the port takes at once. A new port waits (mode 1).
bool COM_SENDMODE(int port, int mode);
// Discards what has been received and not read (COM_FLUSH) or what waits to be sent
// (COM_SFLUSH).
bool COM_FLUSH(int port);
bool COM_SFLUSH(int port);
// Hands the bytes to the port in order; the count handed over, -1 when the port failed.
long COM_SEND(int port, std::string_view bytes);
// The bytes received and not yet read, possibly none, waiting as the read mode says.
std::string COM_READ(int port);
// Releases the port. False when it was not open or could not be closed.
bool COM_CLOSE(int port);

}  // namespace platform::serial
