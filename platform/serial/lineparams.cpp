/*
 * Builds termios settings from plain parameters: a baud lookup, raw mode and the frame layout,
 * each working on a termios the caller owns.
 */
#include "platform/serial/lineparams.h"

#include <array>
#include <utility>

namespace platform::serial {

bool BaudToSpeed(int baud, speed_t* speed) {
    static constexpr std::array<std::pair<int, speed_t>, 18> kSpeeds = {{
        {50, B50},
        {75, B75},
        {110, B110},
        {134, B134},
        {150, B150},
        {200, B200},
        {300, B300},
        {600, B600},
        {1200, B1200},
        {1800, B1800},
        {2400, B2400},
        {4800, B4800},
        {9600, B9600},
        {19200, B19200},
        {38400, B38400},
        {57600, B57600},
        {115200, B115200},
        {230400, B230400},
    }};
    // Exact rates only: 9600 gives B9600, while 14400 gives false and leaves *speed unwritten.
    for (const auto& [rate, constant] : kSpeeds)
        if (rate == baud) {
            *speed = constant;
            return true;
        }
    return false;
}

void MakeRaw(termios& t) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

bool SetFraming(termios& t, std::string_view parity, int dataBits, int stopBits) {
    tcflag_t size = 0;
    switch (dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    // Every argument is checked before t is touched, which is why false leaves t unchanged.
    if (stopBits != 1 && stopBits != 2) return false;
    if (parity.size() != 1) return false;
    tcflag_t par = 0;
    switch (parity[0]) {
        case 'N':
        case 'n': par = 0; break;
        case 'E':
        case 'e': par = PARENB; break;
        case 'O':
        case 'o': par = PARENB | PARODD; break;
        default: return false;
    }
    // The old size, parity and stop bits are cleared first, so "E", 7, 1 ends as CS7 | PARENB with
    // CSTOPB off.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= size | par | (stopBits == 2 ? CSTOPB : 0);
    // Received parity errors are not marked into the data: the stream stays the bytes sent.
    t.c_iflag &= ~(INPCK | PARMRK | ISTRIP);
    if (par) t.c_iflag |= INPCK;
    return true;
}

}  // namespace platform::serial
