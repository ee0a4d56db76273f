#pragma once
// The two mouse-pointer functions the library exports beside the client-library wrappers.
// There is no system cursor to load or set here: a cursor is known by its system number
// (32512 arrow, 32514 wait, 32650 arrow with hourglass), and setting one of the wait
// cursors turns the program's wait pointer on, any other cursor turns it off.

#include "runtime/value.h"

namespace relata {

// The handle of a system cursor: its number, given as a number or as "#32514"; 0 when it
// is not one (hInstance must be 0, the system's own cursors).
long LOADCURSOR(long hInstance, const rt::Value& cursorName);
// Makes a loaded cursor current; returns the cursor that was current before (0 at first).
long SETCURSOR(long hCursor);

}  // namespace relata
