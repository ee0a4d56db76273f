/*
 * PostgreSQL support for tests. It makes per-test databases copied from a template, builds
 * connection text through the program's own settings, and provides libpq helpers that fail the
 * gtest on errors. DbTest::SetUp names and creates the database. Conn opens one UTF-8 connection
 * on first use; Exec, Rows and Scalar run through it; TearDown closes it before dropping the
 * database. The free functions open a separate short connection for each call.
 */
#include "tests/support/dbtest.h"

#include <unistd.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "vido/shell/settings.h"

namespace vt {

namespace {

// An unset or empty variable both give the fallback.
std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Opens a libpq connection that speaks UTF-8 whatever the text or the environment say.
PGconn* ConnectUtf8(const std::string& conninfo) {
    // With expand_dbname set, libpq treats the dbname value as a full connection string. The
    // client_encoding entry after it then applies on top of whatever that text holds.
    const char* keys[] = {"dbname", "client_encoding", nullptr};
    const char* values[] = {conninfo.c_str(), "UTF8", nullptr};
    return PQconnectdbParams(keys, values, 1);
}

// A name as a quoted SQL identifier.
std::string Identifier(const std::string& name) {
    std::string out = "\"";
    // Embedded quotes are doubled, so a name like a"b becomes "a""b".
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Runs one statement on the maintenance database.
std::string RunOn(const std::string& db, const std::string& sql) {
    // Returns the error text, or "" on success; the connection is finished on every path.
    PGconn* c = ConnectUtf8(ConnInfo(db));
    std::string err;
    if (PQstatus(c) != CONNECTION_OK) {
        err = PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            err = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    return err;
}

std::string Admin(const std::string& sql) { return RunOn("postgres", sql); }

}  // namespace

bool RunSql(const std::string& db, const std::string& sql) {
    const std::string err = RunOn(db, sql);
    if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
    return err.empty();
}

std::string SourceFile(const std::string& path) {
    std::ifstream in(Env("VIDO_SOURCE_DIR", ".") + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SchemaFile(const std::string& name) { return SourceFile("db/schema/" + name); }

std::string ConnInfo(const std::string& dbname) {
    // Each test names its own database: a PGDATABASE in the environment would win over it.
    ::unsetenv("PGDATABASE");
    // The directory and settings live for the whole process. Each call writes the database name
    // into them before reading the connection text back.
    static QTemporaryDir dir;
    static vido::Settings settings(dir.filePath("vido.ini"));
    settings.SetValue(vido::Settings::kDbName, QString::fromStdString(dbname));
    return settings.ConnInfo();
}

std::string TemplateDb() { return Env("VIDO_TEMPLATE_DB", "vido_template"); }

std::string CreateDatabase(const std::string& prefix) {
    // The process id keeps concurrent runs apart, and any leftover database of the same name is
    // dropped first.
    const std::string db = prefix + "_" + std::to_string(::getpid());
    Admin("drop database if exists " + db + " with (force)");
    // Returns "" when the create fails, so callers can tell no database was made.
    return Admin("create database " + db + " template " + Identifier(TemplateDb())).empty() ? db
                                                                                            : "";
}

void DropDatabase(const std::string& name) {
    if (!name.empty()) Admin("drop database if exists " + name + " with (force)");
}

void DbTest::SetUp() {
    // With neither PGHOST nor VIDO_REQUIRE_DB set the test is skipped. With VIDO_REQUIRE_DB set it
    // runs and fails if there is no cluster.
    if (!std::getenv("PGHOST") && !std::getenv("VIDO_REQUIRE_DB"))
        GTEST_SKIP() << "no test cluster (run scripts/test)";
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter gives each test a fresh name, such as "vt_4242_3"
    // for a process's third test.
    db_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    ASSERT_TRUE(MakeDatabase(db_)) << "cannot create the test database";
}

bool DbTest::MakeDatabase(const std::string& name) {
    return RunSql("postgres",
                  "create database " + Identifier(name) + " template " + Identifier(TemplateDb()));
}

void DbTest::TearDown() {
    // The test's own connection is closed before its database is dropped.
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    if (!db_.empty()) Admin("drop database if exists " + db_ + " with (force)");
}

PGconn* DbTest::Conn() {
    if (!conn_) {
        conn_ = ConnectUtf8(ConnInfo());
        EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        // These session settings run once per connection; their results are not checked.
        PQclear(PQexec(conn_, "set search_path to public, root, funkcije;"));
        PQclear(PQexec(conn_, "set datestyle to sql, dmy;"));
    }
    return conn_;
}

void DbTest::Exec(const std::string& sql) {
    PGresult* r = PQexec(Conn(), sql.c_str());
    auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
}

std::vector<std::vector<std::string>> DbTest::Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    PGresult* r = PQexec(Conn(), sql.c_str());
    auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        // PQgetvalue gives "" for NULL, so NULL and empty text look the same here.
        for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

std::string DbTest::Scalar(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

void DbTest::LoadTwice(const std::string& folder, const std::string& file) {
    const char* src = std::getenv("VIDO_SOURCE_DIR");
    ASSERT_TRUE(src) << "VIDO_SOURCE_DIR is not set";
    std::ifstream in(std::string(src) + "/db/" + folder + "/" + file);
    std::stringstream sql;
    sql << in.rdbuf();
    ASSERT_FALSE(sql.str().empty()) << file;
    // The whole file goes to one PQexec. Running it a second time over its own effects checks that
    // it can be loaded again without error.
    Exec(sql.str());
    Exec(sql.str());
}

}  // namespace vt
