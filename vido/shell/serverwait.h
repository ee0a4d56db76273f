#pragma once
// How long the program waits for its own database server. The register's server sits on the
// same machine: a statement of the sale window is answered within milliseconds, so a few
// seconds of silence mean the server (or the network before it) stopped answering, and the
// cashier is told instead of facing a frozen window. Reports and the exchanges with the
// master server may legitimately run for minutes.

namespace vido {

inline constexpr int kStatementWaitMs = 5000;
inline constexpr int kLongWaitMs = 180000;

}  // namespace vido
