#include "vido/fiscal/serialline.h"

#include "platform/serial/serial.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace com = platform::serial;

int OpenSerialLine(int port, const SerialLine& line) {
    if (!com::COM_OPEN(port)) return 12;
    if (!com::COM_INIT(port, line.baud, line.parity, line.dataBits, line.stopBits)) {
        com::COM_CLOSE(port);
        return 13;
    }
    // A device without modem lines (a pseudo-terminal) refuses DTR and RTS; no driver
    // relies on them.
    com::COM_HARD(port, line.hardware);
    com::COM_SOFT(port, line.software);
    if (line.modemLines) {
        com::COM_DTR(port, line.dtr);
        com::COM_RTS(port, line.rts);
    }
    com::COM_READMODE(port, 2, line.readWaitMs);
    com::COM_SENDMODE(port, 1);
    com::COM_FLUSH(port);
    com::COM_SFLUSH(port);
    return 0;
}

int OpenDriverPort(HeldPort state, int port, const SerialLine& line) {
    if (state.connected) return 11;
    const int error = OpenSerialLine(port, line);
    state.connected = error == 0;
    if (state.connected) state.held = port;
    return error;
}

std::string ReadSerialLine(int port) {
    std::string bytes = com::COM_READ(port);
    if (bytes.empty()) DeviceWait::Pulse();
    else DeviceWait::Heard();
    return bytes;
}

int CloseDriverPort(HeldPort state, int port) {
    if (!state.connected) return 21;
    if (!com::COM_CLOSE(port)) return 22;
    state.connected = false;
    if (state.held == port) state.held = 0;
    return 0;
}

}  // namespace vido
