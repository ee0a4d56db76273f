#include "relata/pgblob.h"

#include "relata/globals.h"
#include "relata/trelata.h"
#include "relata/tresult.h"

namespace relata {

namespace {

void Run(TRelata& c, const char* sql) {
    c.Exec(sql);
    if (c.Result) c.Result->Destroy();
}

// The frame every operation runs in; the statements' outcome is not looked at and no
// rollback is sent (the server rolls back a failed transaction at the commit).
template <class F>
auto Framed(const std::shared_ptr<TRelata>& conn, F operation) -> decltype(operation(*conn)) {
    const auto& c = conn ? conn : oPg;
    if (!c) return {};
    lPgReady = false;
    Run(*c, "BEGIN TRANSACTION;");
    auto result = operation(*c);
    Run(*c, "COMMIT TRANSACTION;");
    lPgReady = true;
    return result;
}

}  // namespace

PgOid PGBLOBNEW(const std::shared_ptr<TRelata>& conn) {
    return Framed(conn, [](TRelata& c) { return c.LoCreat(); });
}

bool PGBLOBDELETE(const std::shared_ptr<TRelata>& conn, PgOid oid) {
    return Framed(conn, [oid](TRelata& c) { return c.LoUnLink(oid) == 1; });
}

bool PGBLOBEMPTY(const std::shared_ptr<TRelata>& conn, PgOid oid) {
    const auto& c = conn ? conn : oPg;
    if (!PGBLOBDELETE(c, oid)) return false;
    return Framed(c, [oid](TRelata& t) { return t.LoCreate(oid) > 0; });
}

bool PGBLOBWRITE(const std::shared_ptr<TRelata>& conn, PgOid oid, const std::string& data) {
    return Framed(conn, [oid, &data](TRelata& c) {
        bool ok = false;
        rt::Value open = c.LoOpen(oid);
        if (open[1].Int() > 0) {
            int fd = static_cast<int>(open[2].Int());
            ok = c.LoWrite(fd, data);
            c.LoClose(fd);
        }
        return ok;
    });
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
