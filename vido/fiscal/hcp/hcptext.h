#pragma once
// Texts of the HCP fiscal printers: their letters in the Latin and Cyrillic tables (for
// the shared device-text converter), and the texts of the error box.

#include <string>

#include "vido/fiscal/framed/devicetext.h"

namespace vido::hcp {

// The 30 letters in Cyrillic alphabet order; Lj, Nj and Dž have no Latin code (0).
framed::LetterMap DeviceLetters();

// The text of a port or exchange error number, "" for one without a text (51 has the
// device's own).
std::string TransportErrorText(int error);

// The device's text for its error code; a code it does not list gives "<code> - Nepoznata
// greska".
std::string DeviceErrorText(int code);

// The notice of status code 0: the command was carried out, the printer wants paper.
std::string PaperNotice();

}  // namespace vido::hcp
