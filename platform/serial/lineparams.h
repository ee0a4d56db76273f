#pragma once
// Line parameters as termios flags, apart from any open port so they can be checked alone.

#include <termios.h>

#include <string_view>

namespace platform::serial {

// The termios speed of a baud rate; false for a rate termios has no constant for.
bool BaudToSpeed(int baud, speed_t* speed);
// Raw, binary-clean mode: no echo, no signals, no translation of CR, LF or high bits,
// reads return what has arrived (VMIN 0, VTIME 0); the receiver on, modem lines ignored
// for opening.
void MakeRaw(termios& t);
// Parity "N"/"E"/"O" (either case), data bits 5..8, stop bits 1 or 2 into c_cflag; false
// (t unchanged) for anything else.
bool SetFraming(termios& t, std::string_view parity, int dataBits, int stopBits);

}  // namespace platform::serial
