#include "tests/support/benchdb.h"

#include <malloc.h>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"

namespace vt {

std::shared_ptr<relata::TRelata> BenchConnection() {
    static std::shared_ptr<relata::TRelata> conn = [] {
        auto c = relata::TRelata::New();
        if (c->Connect(ConnInfo("postgres"))) {
            c->Exec("set datestyle to sql, dmy;");
            relata::PGTYPES(c);
        }
        return c;
    }();
    return conn;
}

PGconn* BenchRawConnection() {
    static PGconn* raw = [] {
        PGconn* c = PQconnectdb(ConnInfo("postgres").c_str());
        PQclear(PQexec(c, "set datestyle to sql, dmy;"));
        return c;
    }();
    return raw;
}

std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

}  // namespace vt
