#include "tests/support/dbtest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace vt {

namespace {

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string Quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// Runs one statement on the maintenance database.
std::string Admin(const std::string& sql) {
    PGconn* c = PQconnectdb(ConnInfo("postgres").c_str());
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

}  // namespace

std::string ConnInfo(const std::string& dbname) {
    std::string ci = "dbname=" + Quoted(dbname) + " client_encoding=UTF8";
    if (const char* h = std::getenv("PGHOST")) ci += " host=" + Quoted(h);
    if (const char* p = std::getenv("PGPORT")) ci += " port=" + Quoted(p);
    if (const char* u = std::getenv("PGUSER")) ci += " user=" + Quoted(u);
    return ci;
}

std::string TemplateDb() { return Env("VIDO_TEMPLATE_DB", "vido_template"); }

void DbTest::SetUp() {
    if (!std::getenv("PGHOST") && !std::getenv("VIDO_REQUIRE_DB"))
        GTEST_SKIP() << "no test cluster (run scripts/test)";
    static std::atomic<int> counter{0};
    db_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    std::string err = Admin("create database " + db_ + " template " + TemplateDb());
    ASSERT_EQ(err, "") << "cannot create the test database";
}

void DbTest::TearDown() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    if (!db_.empty()) Admin("drop database if exists " + db_ + " with (force)");
}

PGconn* DbTest::Conn() {
    if (!conn_) {
        conn_ = PQconnectdb(ConnInfo().c_str());
        EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        PQclear(PQexec(conn_, "set search_path to public, root, funkcije;"));
        PQclear(PQexec(conn_, "set datestyle to sql, dmy;"));
    }
    return conn_;
}

void DbTest::Exec(const std::string& sql) {
    PGresult* r = PQexec(Conn(), sql.c_str());
    auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
}

std::vector<std::vector<std::string>> DbTest::Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    PGresult* r = PQexec(Conn(), sql.c_str());
    auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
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

}  // namespace vt
