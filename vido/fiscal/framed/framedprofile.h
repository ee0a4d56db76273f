#pragma once
// What one model of the framed printers differs in, given to the driver class when it is
// made: the status bits and texts of its device errors, the label of its error box, the
// payment limits Create sets, the hardware handshake of its port, the number of its test
// article (never given to a sold article) and the device table of its customer display.

#include <string>
#include <utility>
#include <vector>

#include "runtime/value.h"
#include "vido/fiscal/framed/framedprotocol.h"

namespace vido::framed {

struct Profile {
    std::string label;
    const StatusTable* status = nullptr;
    // The application settings Create writes (MaxKusurCek, MaxLength, ...).
    std::vector<std::pair<std::string, rt::Value>> limits;
    bool handshake = true;
    long long testPlu = 0;
    std::string displayTable;  // kCpFprCyr or kCpFprLat
};

// The serial printers: "Fp550", hardware handshake, test article 65000, Cyrillic display.
Profile GalebProfile();

}  // namespace vido::framed
