/*
 * Creates a throwaway copy of a master-layout template database and a login role with a fixed
 * password, grants that role the copy's schemas, and drops both in the destructor. Every statement
 * goes through Run, which opens a fresh libpq connection per call and folds failures into an
 * "ERROR: " string that Failed recognises. The constructor chains its steps, so the first failure
 * stops the rest and lands in error_. PointSysPos writes the copy's coordinates into SysPos and
 * the settings file, and the session helpers count or terminate the role's backends through
 * pg_stat_activity, queried from the postgres database.
 */
#include "tests/support/masterdb.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QThread>

#include <atomic>
#include <cstdlib>

#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/settings.h"

namespace vt {

namespace {

// First cell of the first row of a statement on a database, or "ERROR: " + the error.
std::string Run(const std::string& dbname, const std::string& sql) {
    // A new connection per call keeps no state between statements; a failed connect still yields a
    // PGconn, which PQfinish releases below.
    PGconn* c = PQconnectdb(ConnInfo(dbname).c_str());
    // Server notices, such as the skip notice from drop ... if exists, are discarded instead of
    // printed.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    std::string out;
    if (PQstatus(c) != CONNECTION_OK) {
        out = std::string("ERROR: ") + PQerrorMessage(c);
    } else {
        PQclear(PQexec(c, "set client_encoding to 'UTF8'"));
        // With several statements in one string, PQexec returns the result of the last one, which
        // is how Exec and Scalar can put a search_path in front.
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

// Quotes text as an SQL string literal by doubling single quotes, e.g. it's becomes 'it''s'.
std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

// True only when the text starts with the prefix Run gives errors; an empty result counts as
// success.
bool Failed(const std::string& result) { return result.rfind("ERROR: ", 0) == 0; }

// The master role reads and writes every table of the copy, as a peer's login would.
std::string Grants(const std::string& role) {
    return "do $$ declare s text; begin for s in select nspname from pg_namespace where nspname "
           "not like 'pg\\_%' and nspname <> 'information_schema' loop execute format('grant "
           "usage on schema %I to " +
           role + "', s); execute format('grant all on all tables in schema %I to " + role +
           "', s); execute format('grant all on all sequences in schema %I to " + role +
           "', s); end loop; end $$";
}

}  // namespace

MasterDb::MasterDb(const std::string& layout) : layout_(layout) {
    static std::atomic<int> counter{0};
    const int n = ++counter;
    // The pid modulo keeps names short and the per-process counter keeps objects of one process
    // apart: pid 1234567 and the third object give vt_master_1234567_3 and role vm34567_3.
    const std::string pid = std::to_string(::getpid() % 10000000);
    db_ = "vt_master_" + pid + "_" + std::to_string(n);
    // Fits the settings row's ten characters; one role per object, so two masters of one
    // test do not share it.
    role_ = "vm" + std::to_string(::getpid() % 100000) + "_" + std::to_string(n % 100);
    // A database left by an earlier run under the same name is dropped first, with force
    // disconnecting its sessions.
    std::string r = Run("postgres", "drop database if exists " + db_ + " with (force)");
    if (!Failed(r))
        r = Run("postgres",
                "create database " + db_ + " template \"" + LayoutTemplate(layout) + "\"");
    // The role may be left from a test of this process that did not finish.
    if (!Failed(r))
        r = Run("postgres", "do $$ begin if not exists (select from pg_roles where rolname = " +
                                Literal(role_) + ") then create role " + role_ +
                                " login; end if; end $$");
    if (!Failed(r)) r = Run("postgres", "alter role " + role_ + " password " + Literal(password_));
    // The grants run inside the copy, since the schema loop reads that database's own
    // pg_namespace.
    if (!Failed(r)) r = Run(db_, Grants(role_));
    if (Failed(r)) error_ = r;
}

MasterDb::~MasterDb() {
    Run("postgres", "drop database if exists " + db_ + " with (force)");
    Run("postgres", "drop role if exists " + role_);
    // Unsets the variable only when PointSysPos set it for this object's temporary folder.
    if (settingsDir_) ::unsetenv("VIDO_SETTINGS");
}

std::string MasterDb::Host() const {
    const char* h = std::getenv("VIDO_PG_TCP_HOST");
    return h && *h ? h : "127.0.0.1";
}

int MasterDb::Port() const {
    const char* p = std::getenv("PGPORT");
    return p && *p ? std::atoi(p) : 5432;
}

std::string MasterDb::YearSchema() { return "posl" + std::to_string(QDate::currentDate().year()); }

std::string MasterDb::LayoutTemplate(const std::string& layout) {
    std::string suffix;
    for (char c : layout)
        if (c != '.') suffix += c;
    // Dots are dropped from the layout, so "2.000" gives TemplateDb() + "_m2000".
    return TemplateDb() + "_m" + suffix;
}

void MasterDb::PointSysPos() {
    if (qEnvironmentVariableIsEmpty("VIDO_SETTINGS")) {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        ::setenv("VIDO_SETTINGS", settingsDir_->filePath("vido.ini").toUtf8().constData(), 1);
    }
    vido::Settings().SetValue(vido::Settings::kMasterPort, Port());
    // As the settings row holds them: char columns padded with blanks.
    auto pad = [](const std::string& v, std::size_t n) {
        // Longer values stay as they are; a nine-character role such as vm34567_3 gets one
        // trailing blank to reach ten.
        return v.size() < n ? v + std::string(n - v.size(), ' ') : v;
    };
    SysPos->SetNoIVar("Master_Host", pad(Host(), 40));
    SysPos->SetNoIVar("Master_Db", pad(db_, 40));
    SysPos->SetNoIVar("Master_User", pad(role_, 10));
    SysPos->SetNoIVar("Master_Pass", pad(password_, 10));
    SysPos->SetNoIVar("Master_Verzija", pad(layout_, 10));
    SysPos->SetNoIVar("Master_Present", true);
}

std::string MasterDb::Exec(const std::string& sql) const {
    std::string r =
        Run(db_, "set search_path to public, root, funkcije, " + YearSchema() + ";\n" + sql);
    // A successful result is discarded, so only an error text reaches the caller.
    return Failed(r) ? r : std::string();
}

std::string MasterDb::Scalar(const std::string& sql) const {
    return Run(db_, "set search_path to public, root, funkcije, " + YearSchema() + ";\n" + sql);
}

int MasterDb::Sessions() const {
    return std::atoi(Run("postgres", "select count(*) from pg_stat_activity where datname = " +
                                         Literal(db_) + " and usename = " + Literal(role_))
                         .c_str());
}

int MasterDb::SessionsSettled(int expected) const {
    // Polls up to 50 times, 20 ms apart, processing Qt events so the program's own disconnects can
    // finish.
    for (int i = 0; i < 50 && Sessions() != expected; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return Sessions();
}

bool MasterDb::EndBackendOf(const relata::TRelata& conn) const {
    const int pid = conn.BackendPID();
    // A connection without a backend pid is not looked up at all.
    if (pid <= 0) return false;
    // The query yields "t" only when a backend with that pid is in this database and was
    // terminated; no matching row gives "" and so false.
    return Run("postgres", "select pg_terminate_backend(pid) from pg_stat_activity where pid = " +
                               std::to_string(pid) + " and datname = " + Literal(db_)) == "t";
}

int MasterDb::EndSessions() const {
    // count over the terminate calls gives how many matching backends were signalled, as text that
    // atoi turns into a number.
    return std::atoi(Run("postgres",
                         "select count(pg_terminate_backend(pid)) from pg_stat_activity where "
                         "datname = " +
                             Literal(db_) + " and usename = " + Literal(role_))
                         .c_str());
}

}  // namespace vt
