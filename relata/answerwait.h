#pragma once
// Statements whose answer is awaited for a limited time. A server (or a relay before it) that
// took the connection and then fell silent would otherwise hold the program for as long as
// the silence lasts; past the limit the statement is cancelled on the server and the
// connection given up, so that the caller can tell the user and nothing waits on.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relata/pqlib.h"

namespace relata {

using AnswerClock = std::chrono::steady_clock;

// Where PQexec stops reading results: a copy waits for the caller's data, and a broken
// connection gives no end.
bool StopsReading(const PqLib* lib, PgConn* conn, int status);

// Waits until the connection has a whole result to give (PQisBusy false) or the deadline has
// passed; false at the deadline. A broken connection is ready: its result tells.
bool AnswerReady(const PqLib* lib, PgConn* conn, AnswerClock::time_point until);

// What PQexec / PQexecParams answer, waiting until `until` at most. Null with *silent set
// when the deadline passed first (the connection is then mid-statement: give it up).
PgResult* ExecUntil(const PqLib* lib, PgConn* conn, const std::string& sql,
                    AnswerClock::time_point until, bool* silent);
PgResult* ExecParamsUntil(const PqLib* lib, PgConn* conn, const std::string& command, int nParams,
                          const PgOid* types, const char* const* values, const int* lengths,
                          const int* formats, int resultFormat, AnswerClock::time_point until,
                          bool* silent);

// Asks the server to cancel what the connection runs, on a thread of its own: a silent
// server may never answer the cancel either, and no one waits for it.
void CancelAside(std::shared_ptr<const PqLib> lib, PgConn* conn);

}  // namespace relata
