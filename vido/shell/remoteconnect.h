#pragma once
// A second connection, to the master server, for the screens that read its tables
// directly. It is prepared like the program's own connection: search path with the year
// schema, date style, type table and the table list. The caller owns it until
// REMOTEDISCONNECT.

#include <memory>

namespace relata {
class TRelata;
}

namespace vido {

// The prepared connection, or null (nothing shown) when the master server refused it.
std::shared_ptr<relata::TRelata> REMOTECONNECT();
// Takes the schemas out of the table list and disconnects; null does nothing.
void REMOTEDISCONNECT(const std::shared_ptr<relata::TRelata>& conn);

}  // namespace vido
