#pragma once
// How the slip printers reach their device: the connection kind picks the path, the port
// number the device. The bytes are the printout in code page 852, converted here.

#include <string>

namespace vido {

// The kind as the printer functions get it (trimmed, in capitals) chooses the parallel
// path when it is part of "LPT", the serial path when it is part of "COM"; an empty kind
// chooses neither.
bool NfParallelKind(const std::string& kind);
bool NfSerialKind(const std::string& kind);

// Writes the data anew into report.txt in the program's folder (SysApp:Path), where it
// stays, and copies that file to parallel port `port`. Reports nothing.
void NfSendParallel(const std::string& data, int port);

// Opens serial port `port` for this one printout: speed, no parity, 8 data bits, 1 stop
// bit, both handshakes off when `noHandshake`, waiting sends, input and output dropped,
// the data, closed. A port that does not open (held by a driver, missing) is left as it is.
void NfSendSerial(const std::string& data, int port, int speed, bool noHandshake);

}  // namespace vido
