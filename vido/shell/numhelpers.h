#pragma once
// Whole-number conversions between decimal, binary, hexadecimal and little-endian byte
// strings, used by the serial drivers for frames, checksums and status bits. Digit texts
// are read character by character; byte strings (NUMTOBYTE, BYTETONUM) are raw bytes,
// as they go on the wire.

#include <string>
#include <string_view>

namespace vido {

// Base-2 digits of the whole part, no leading zeros; 0 gives "0", a negative number "".
std::string DECTOBIN(double value);
// Value of a base-2 digit text: each character counts with the number it begins with.
long long BINTODEC(std::string_view digits);

// Upper-case hexadecimal digits of the whole part, no leading zeros; 0 gives "0", a
// negative number "". With bytes > 0 padded on the left with "0" to 2 * bytes.
std::string DECTOHEX(double value, int bytes = 0);
// Value of a hexadecimal digit text; only upper-case "A" to "F" count as 10 to 15, any
// other non-digit counts as 0 but keeps its place ("1F " == 496).
long long HEXTODEC(std::string_view digits);

// DECTOHEX of the number the text begins with.
std::string STRTOHEX(std::string_view text, int bytes = 0);
// HEXTODEC of the text, written as a decimal text.
std::string HEXTOSTR(std::string_view digits);

// The whole part as exactly `bytes` bytes, least significant first (258, 2 -> "\x02\x01").
// A number wider than that keeps its low bytes; a negative one gives zero bytes.
std::string NUMTOBYTE(double value, int bytes);
// Inverse of NUMTOBYTE: the first byte least significant.
long long BYTETONUM(std::string_view bytes);

}  // namespace vido
