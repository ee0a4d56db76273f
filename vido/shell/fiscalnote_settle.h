#pragma once
// Settling a note from what the program itself knows: a note whose document was stored
// without its fiscal receipt (a credit sale, a refund) names no receipt still to finish, and
// a note that recorded nothing sent names no receipt the device could have printed.

#include <optional>
#include <string>

namespace vido {

// Drops, in one text, every note of the working year of register kid and shop objekat whose
// document is stored. False when the server refused; nothing is dropped when the notes
// cannot be read.
bool DropStoredNotes(const std::string& kid, const std::string& objekat);

// Whether the note of kid + dokId recorded no sale command as sent or acknowledged; nothing
// when the server did not answer.
std::optional<bool> NoteSentNothing(const std::string& kid, const std::string& dokId);

}  // namespace vido
