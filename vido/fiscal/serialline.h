#pragma once
// Opening a fiscal device's serial port the way every serial driver does: open, set the
// line up, then handshake, modem lines, read and send modes, both buffers emptied; and
// reading from it as every wait on a device reads.

#include <string>

namespace vido {

struct SerialLine {
    int baud = 0;
    std::string parity = "N";
    int dataBits = 8;
    int stopBits = 1;
    bool hardware = false;  // RTS/CTS handshake
    bool software = false;  // XON/XOFF handshake
    bool dtr = false;
    bool rts = false;
    int readWaitMs = 100;    // how long one read waits for the first byte
    bool modemLines = true;  // false: DTR and RTS stay as opening the port left them
};

// The drivers' port error: 0 when the port is open and set up, 12 when it cannot be
// opened, 13 when the line is refused (the port is closed again).
int OpenSerialLine(int port, const SerialLine& line);

// A driver's port state: whether it is open and the port it holds (0: none).
struct HeldPort {
    bool& connected;
    int& held;
};

// A driver's Open: 11 when it is open already, else OpenSerialLine's error; the port is
// held from then on.
int OpenDriverPort(HeldPort state, int port, const SerialLine& line);
// A driver's Close: 21 when it is not open, 22 when the port would not close.
int CloseDriverPort(HeldPort state, int port);

// What the device sent and the program has not read, waiting up to the line's readWaitMs
// for the first byte (a port not opened by OpenSerialLine does not wait). Every read of a
// driver's reply goes through here: it waits in short slices, each that found nothing a step
// of the wait on the device (DeviceWait::Pulse); bytes end a wait no DeviceWait frames
// (DeviceWait::Heard).
std::string ReadSerialLine(int port);
// The same, waiting no longer than waitMs (what is left of a wait that ends at its limit).
std::string ReadSerialLine(int port, int waitMs);

}  // namespace vido
