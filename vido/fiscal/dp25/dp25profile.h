#pragma once
// What the DP 25 printer differs in from the other framed printers, as data: its status
// bits and texts, its error box and its texts of the port and transport errors, the limits
// Create sets, its port without handshake, its test article and its display table; its wait
// for a reply takes whatever reply comes and keeps the last one when none does.

#include <string>

#include "vido/fiscal/framed/framedprofile.h"

namespace vido::dp25 {

// The test article's number; the receipt never gives it to a sold article.
inline constexpr long long kTestPlu = 10000;

// The status conditions in the order they are tested (byte 1-based: code 10 x byte + bit).
const framed::StatusTable& StatusTable();

// The text of a port or transport error number, empty for an unknown one.
std::string TransportText(int error);

framed::Profile Profile();

}  // namespace vido::dp25
