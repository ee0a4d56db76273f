#include "tests/support/masterdb.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "tests/support/dbtest.h"

namespace vt {

namespace {

// First cell of the first row of a statement on a database, or "ERROR: " + the error.
std::string Run(const std::string& dbname, const std::string& sql) {
    PGconn* c = PQconnectdb(ConnInfo(dbname).c_str());
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    std::string out;
    if (PQstatus(c) != CONNECTION_OK) {
        out = std::string("ERROR: ") + PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql.c_str());
        auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            out = std::string("ERROR: ") + PQresultErrorMessage(r);
        else if (PQntuples(r) > 0 && PQnfields(r) > 0) out = PQgetvalue(r, 0, 0);
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

bool Failed(const std::string& result) { return result.rfind("ERROR: ", 0) == 0; }

}  // namespace

MasterDb::MasterDb() {
    static std::atomic<int> counter{0};
    const std::string pid = std::to_string(::getpid() % 10000000);
    db_ = "vt_master_" + pid + "_" + std::to_string(++counter);
    role_ = "vtm" + pid;  // fits the settings row's ten characters
    std::string r = Run("postgres", "drop database if exists " + db_ + " with (force)");
    if (!Failed(r)) r = Run("postgres", "create database " + db_ + " template " + TemplateDb());
    // The role may be left from a test of this process that did not finish.
    if (!Failed(r))
        r = Run("postgres", "do $$ begin if not exists (select from pg_roles where rolname = " +
                                Literal(role_) + ") then create role " + role_ +
                                " login; end if; end $$");
    if (!Failed(r)) r = Run("postgres", "alter role " + role_ + " password " + Literal(password_));
    if (Failed(r)) error_ = r;
}

MasterDb::~MasterDb() {
    Run("postgres", "drop database if exists " + db_ + " with (force)");
    Run("postgres", "drop role if exists " + role_);
}

std::string MasterDb::Host() const {
    const char* h = std::getenv("VIDO_PG_TCP_HOST");
    return h && *h ? h : "127.0.0.1";
}

int MasterDb::Port() const {
    const char* p = std::getenv("PGPORT");
    return p && *p ? std::atoi(p) : 5432;
}

std::string MasterDb::Scalar(const std::string& sql) const { return Run(db_, sql); }

int MasterDb::Sessions() const {
    return std::atoi(Run("postgres", "select count(*) from pg_stat_activity where datname = " +
                                         Literal(db_) + " and usename = " + Literal(role_))
                         .c_str());
}

}  // namespace vt
