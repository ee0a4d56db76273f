#pragma once
// Process-wide state shared by the library and the program.

#include <memory>
#include <string>

#include "runtime/value.h"

// Busy flag: NIL until the library first sets it, false while a statement runs
// (message boxes included), true after it. The library only writes it.
extern rt::Value lPgReady;

namespace relata {
class TRelata;
}
// The program's default connection (a TRelata, see relata/trelata.h): used whenever a
// library function is given no connection. The program creates it before its main
// procedure runs; the library reads it and never assigns, closes or releases it.
extern std::shared_ptr<relata::TRelata> oPg;

namespace rt {

// The text between single quotes, an embedded quote doubled so the result is always one
// literal ("it's" -> 'it''s'); texts without a quote come out exactly as before.
std::string QUOTELITERAL(const std::string& text);

}  // namespace rt
