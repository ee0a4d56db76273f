#pragma once
// Notes whose document was stored without its fiscal receipt (a credit sale, a refund): such a
// note names no receipt still to finish, so it is settled instead of being left for ever.

#include <string>

namespace vido {

// Drops, in one text, every note of the working year of register kid and shop objekat whose
// document is stored. False when the server refused; nothing is dropped when the notes
// cannot be read.
bool DropStoredNotes(const std::string& kid, const std::string& objekat);

}  // namespace vido
