#pragma once
// The system's version text ("CurrentVersion" of the Windows NT key in the registry
// stand-in; "" when missing, as always on Linux) compared with "5.1" as text.

namespace vido {

// True for a version text greater than "5.1" character by character ("6.1", "5.2"; not
// "10.0", not "").
bool NewerThanXp();

}  // namespace vido
