#pragma once
// The note's round trips to the server. An acknowledgement (NoteAcked, NoteAckedAll) is kept
// here and goes with the note's next round trip, in front of that trip's own statements: on a
// line-by-line family the acknowledgement of a line is written with the record of the next
// line sent, nothing having reached the device between the two. Every read and write of the
// note runs through here, so none goes without what was kept, and a receipt that ends writes
// what is left (FpReceiptOutcome::Result). A program that ends with an acknowledgement kept
// loses only that: the sent record covers its line, and the settlement asks the device.

#include <memory>
#include <string>

namespace relata {
class TResult;
}

namespace vido::notetrip {

// Keeps statements (that may run twice with the same outcome) for the next round trip.
void Keep(const std::string& text);
// Runs text after what is kept, as one round trip on the program's connection: the result of
// its last statement (released with relata::PGCLOSE); null when it failed. What was kept
// stays kept when the connection failed; when the server refused the text, it is written on
// its own, and given up when that is refused too: a refused acknowledgement must not stop
// every later write of the note.
std::shared_ptr<relata::TResult> Use(const std::string& text);
// As Use, for a text that returns nothing and may run twice with the same outcome; true when
// it ran.
bool Exec(const std::string& text);
// Writes what is kept, on its own; true when nothing was kept or it was written.
bool Flush();

}  // namespace vido::notetrip
