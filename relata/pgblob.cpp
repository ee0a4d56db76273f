/*
 * Runs each large-object operation inside Framed. Framed picks the connection (oPg when null),
 * clears lPgReady, sends BEGIN, runs the operation's lambda, then sends COMMIT whatever the lambda
 * returned, and reports through committed whether both statements succeeded. Run releases each
 * statement's result at once. Each public function combines its lambda's own outcome with
 * committed. PGBLOBEMPTY chains a delete transaction and a create transaction under the same oid.
 */
#include "relata/pgblob.h"

#include "relata/globals.h"
#include "relata/trelata.h"
#include "relata/tresult.h"

namespace relata {

namespace {

bool Run(TRelata& c, const char* sql) {
    const bool ok = c.Exec(sql);
    // Destroyed right away so the BEGIN or COMMIT result does not stay in the connection's Result.
    if (c.Result) c.Result->Destroy();
    return ok;
}

// Sets lPgReady again however the frame is left.
struct ReadyAgain {
    ~ReadyAgain() { lPgReady = true; }
};

// The frame every operation runs in: no rollback is sent (the server rolls back a failed
// transaction at the commit). committed tells whether both statements succeeded: a write
// whose commit failed stored nothing.
template <class F>
auto Framed(const std::shared_ptr<TRelata>& conn, bool& committed, F operation)
    -> decltype(operation(*conn)) {
    committed = false;
    const auto& c = conn ? conn : oPg;
    // No connection at all: a value-initialised result (0, false or "") is returned, committed
    // stays false and lPgReady is not touched.
    if (!c) return {};
    // Constructed before lPgReady is cleared, so its destructor sets true again even if the
    // operation throws.
    ReadyAgain ready;
    lPgReady = false;
    const bool begun = Run(*c, "BEGIN TRANSACTION;");
    auto result = operation(*c);
    // Run stands first in the && so the commit is sent even when begun is false.
    committed = Run(*c, "COMMIT TRANSACTION;") && begun;
    return result;
}

template <class F>
auto Framed(const std::shared_ptr<TRelata>& conn, F operation) -> decltype(operation(*conn)) {
    bool committed = false;
    return Framed(conn, committed, operation);
}

}  // namespace

PgOid PGBLOBNEW(const std::shared_ptr<TRelata>& conn) {
    bool committed = false;
    PgOid oid = Framed(conn, committed, [](TRelata& c) { return c.LoCreat(); });
    // A create whose commit failed gives 0 rather than the oid of an object that was not stored.
    return committed ? oid : 0;
}

bool PGBLOBDELETE(const std::shared_ptr<TRelata>& conn, PgOid oid) {
    bool committed = false;
    bool removed = Framed(conn, committed, [oid](TRelata& c) { return c.LoUnLink(oid) == 1; });
    return removed && committed;
}

bool PGBLOBEMPTY(const std::shared_ptr<TRelata>& conn, PgOid oid) {
    const auto& c = conn ? conn : oPg;
    // The connection is resolved once so both transactions use it; a failed delete stops before
    // any create is tried.
    if (!PGBLOBDELETE(c, oid)) return false;
    bool committed = false;
    bool created = Framed(c, committed, [oid](TRelata& t) { return t.LoCreate(oid) > 0; });
    return created && committed;
}

bool PGBLOBWRITE(const std::shared_ptr<TRelata>& conn, PgOid oid, const std::string& data) {
    bool committed = false;
    bool written = Framed(conn, committed, [oid, &data](TRelata& c) {
        bool ok = false;
        rt::Value open = c.LoOpen(oid);
        // Only a positive first element counts as opened; the second element is then used as the
        // descriptor and closed afterwards.
        if (open[1].Int() > 0) {
            int fd = static_cast<int>(open[2].Int());
            ok = c.LoWrite(fd, data);
            c.LoClose(fd);
        }
        return ok;
    });
    return written && committed;
}

std::string PGBLOBREAD(const std::shared_ptr<TRelata>& conn, PgOid oid) {
    return Framed(conn, [oid](TRelata& c) {
        std::string content;
        rt::Value open = c.LoOpen(oid);
        if (open[1].Int() > 0) {
            int fd = static_cast<int>(open[2].Int());
            content = c.LoRead(fd);
            c.LoClose(fd);
        }
        return content;
    });
}

}  // namespace relata
