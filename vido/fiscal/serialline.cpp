#include "vido/fiscal/serialline.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/serial/serial.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace com = platform::serial;

namespace {

// A read waits in slices no longer than this: the wait's window shows and paints between them.
constexpr int kSliceMs = 50;

// How long one read of each open port waits for its first byte, as its line says.
std::map<int, int>& ReadWaits() {
    static std::map<int, int> waits;
    return waits;
}

}  // namespace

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
    ReadWaits()[port] = line.readWaitMs;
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
    const auto found = ReadWaits().find(port);
    return ReadSerialLine(port, found == ReadWaits().end() ? 0 : found->second);
}

std::string ReadSerialLine(int port, int waitMs) {
    const auto found = ReadWaits().find(port);
    const int wait = std::clamp(waitMs, 0, found == ReadWaits().end() ? 0 : found->second);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        const int slice = int(std::clamp<long long>(left, 0, kSliceMs));
        com::COM_READMODE(port, 2, slice);
        std::string bytes = com::COM_READ(port);
        if (!bytes.empty()) {
            DeviceWait::Heard();
            return bytes;
        }
        DeviceWait::Pulse();
        if (left <= kSliceMs) return bytes;
    }
}

int CloseDriverPort(HeldPort state, int port) {
    if (!state.connected) return 21;
    if (!com::COM_CLOSE(port)) return 22;
    state.connected = false;
    if (state.held == port) state.held = 0;
    return 0;
}

}  // namespace vido
