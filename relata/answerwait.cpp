/*
 * Runs a libpq statement through the asynchronous send and result calls so that waiting for the
 * answer stops at a deadline. Each Exec function drains results left from an earlier statement,
 * sends the new one, then collects results. One deadline covers the drain and the collection, and
 * both wait through AnswerReady, which polls the connection's socket. On timeout the caller gets
 * null with *silent set and should hand the connection to CancelAside.
 */
#include "relata/answerwait.h"

#include <poll.h>

#include <cerrno>
#include <thread>

namespace relata {

namespace {

// The results of a statement sent, the last one kept as PQexec keeps it.
PgResult* Collect(const PqLib* lib, PgConn* conn, AnswerClock::time_point until, bool* silent) {
    // Each new result frees the one before it, so only the last survives; on timeout even that is
    // freed and nothing is returned.
    PgResult* last = nullptr;
    for (;;) {
        if (!AnswerReady(lib, conn, until)) {
            PQCLEAR(lib, last);
            *silent = true;
            return nullptr;
        }
        PgResult* r = PQGETRESULT(lib, conn);
        if (!r) return last;
        PQCLEAR(lib, last);
        last = r;
        // A COPY state or a broken connection produces no terminating null result, so reading
        // stops here rather than waiting for one.
        if (StopsReading(lib, conn, PQRESULTSTATUS(lib, r))) return last;
    }
}

// Drops results an earlier statement left unread, as PQexec does first.
bool Unread(const PqLib* lib, PgConn* conn, AnswerClock::time_point until, bool* silent) {
    for (;;) {
        if (!AnswerReady(lib, conn, until)) {
            *silent = true;
            return false;
        }
        PgResult* r = PQGETRESULT(lib, conn);
        if (!r) return true;
        // Leftover results are freed unread; only a null result shows that the connection is free
        // for a new statement.
        PQCLEAR(lib, r);
    }
}

}  // namespace

bool StopsReading(const PqLib* lib, PgConn* conn, int status) {
    constexpr int kCopyOut = 3, kCopyIn = 4, kCopyBoth = 8;  // PGRES_COPY_*
    // PQstatus other than 0 (CONNECTION_OK) means the connection is broken.
    return status == kCopyOut || status == kCopyIn || status == kCopyBoth ||
           PQSTATUS(lib, conn) != 0;
}

bool AnswerReady(const PqLib* lib, PgConn* conn, AnswerClock::time_point until) {
    while (PQISBUSY(lib, conn)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - AnswerClock::now())
                .count();
        // left is recomputed on each pass, so a poll interrupted by a signal, or input that does
        // not yet complete a result, keeps the original deadline.
        if (left <= 0) return false;
        pollfd fd{PQSOCKET(lib, conn), POLLIN, 0};
        // Without a socket there is nothing to wait on; reporting ready lets PQgetResult return
        // the error.
        if (fd.fd < 0) return true;
        const int ready = ::poll(&fd, 1, int(left));
        if (ready < 0 && errno != EINTR) return true;  // PQgetResult reports the broken socket
        if (ready > 0 && !PQCONSUMEINPUT(lib, conn)) return true;
    }
    return true;
}

PgResult* ExecUntil(const PqLib* lib, PgConn* conn, const std::string& sql,
                    AnswerClock::time_point until, bool* silent) {
    *silent = false;
    // A null connection and a failed send both return null with *silent left false, so the caller
    // can tell them apart from a timeout.
    if (!conn) return nullptr;
    if (!Unread(lib, conn, until, silent)) return nullptr;
    if (PQSENDQUERY(lib, conn, sql.c_str()) != 1) return nullptr;
    return Collect(lib, conn, until, silent);
}

PgResult* ExecParamsUntil(const PqLib* lib, PgConn* conn, const std::string& command, int nParams,
                          const PgOid* types, const char* const* values, const int* lengths,
                          const int* formats, int resultFormat, AnswerClock::time_point until,
                          bool* silent) {
    *silent = false;
    if (!conn) return nullptr;
    if (!Unread(lib, conn, until, silent)) return nullptr;
    if (PQSENDQUERYPARAMS(lib, conn, command.c_str(), nParams, types, values, lengths, formats,
                          resultFormat) != 1)
        return nullptr;
    return Collect(lib, conn, until, silent);
}

void CancelAside(std::shared_ptr<const PqLib> lib, PgConn* conn) {
    ::pg_cancel* cancel = conn ? PQGETCANCEL(lib.get(), conn) : nullptr;
    if (!cancel) return;
    // The thread holds its own shared_ptr to lib, so the client library stays loaded until the
    // cancel finishes. The error text in why is never read.
    std::thread([lib = std::move(lib), cancel] {
        char why[256] = {};
        PQCANCEL(lib.get(), cancel, why, int(sizeof why));
        PQFREECANCEL(lib.get(), cancel);
    }).detach();
}

}  // namespace relata
