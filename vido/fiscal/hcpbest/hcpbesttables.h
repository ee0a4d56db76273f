#pragma once
// The local XML service driver's three message tables, {code, text} pairs held as UTF-8,
// and the three-line error box text made from them.

#include <string>
#include <utility>
#include <vector>

namespace vido::hcpbest {

using CodeTable = std::vector<std::pair<int, std::string>>;

// Transport error numbers: 11-14 opening, 21-22 closing, 30 socket, 40 device.
CodeTable TransportErrors();
// The device's own codes, the value of a reply's NUMBER.
CodeTable DeviceErrors();
// Windows Sockets error codes.
CodeTable SocketErrors();

// The first row's text for a code; empty when the table does not hold it.
std::string CodeText(const CodeTable& table, int code);

// "Kod:[n] text", "Net:[n] text", "Fpp:[n] text" on three lines (CR LF between). A code
// missing from its table shows as itself with no text.
std::string ErrorBoxText(int error, int errSub, int errFp, const CodeTable& transport,
                         const CodeTable& socket, const CodeTable& device);

}  // namespace vido::hcpbest
