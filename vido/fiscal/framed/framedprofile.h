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

    // The error box: a fixed title (empty: "Greska [label:command]"), whether its text
    // leads with the error number, and the texts of the transport errors (SerialErrorText
    // when null).
    std::string boxTitle;
    bool numberedBox = true;
    std::string (*transportText)(int error) = nullptr;
    // The wait for a reply: whether a sound reply to another request is dropped, and
    // whether a wait without a reply forgets the last reply's data and status.
    bool matchReply = true;
    bool forgetOnSilence = true;
};

// The serial printers: "Fp550", hardware handshake, test article 65000, Cyrillic display.
Profile GalebProfile();

}  // namespace vido::framed
