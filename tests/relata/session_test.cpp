// What a connection of the library keeps for the program: UTF-8 text whatever the
// connection text or the environment ask for, the session settings across a reset, literals
// that stay literals, and what the latest failure was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "relata/lossreset.h"
#include "relata/pgbuild.h"
#include "relata/pgdata.h"
#include "relata/pgplace.h"
#include "tests/relata/relata_fixture.h"

using relata::PgFailure;
using relata::TRelata;
using rt::Value;

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    // Remembers the old value only when the variable was set, so the destructor can tell a
    // variable set to an empty text from one that was absent and put back exactly what was there.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value, 1);
    }
    ~EnvVar() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Keeps the caller's pointer rather than a copy, so the name must outlive this object; the one
    // use here passes a literal.
    const char* name_;
    // Meaningful only when had_ is true.
    std::string old_;
    bool had_ = false;
};

// What psql prints for one query on the database (unaligned, tuples only).
std::string Psql(const std::string& db, const std::string& sql) {
    // The PGCLIENTENCODING prefix makes psql's output UTF-8 even inside an EnvVar that asks for
    // another encoding. -X skips the user's startup file, -A and -t leave bare values. The
    // database name sits in single quotes and the query in double quotes, so sql must not contain
    // a double quote; the one query sent here uses single quotes only.
    std::string cmd = "PGCLIENTENCODING=UTF8 psql -X -A -t -d '" + db + "' -c \"" + sql + "\"";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    // A text no expected value equals, so the comparison fails visibly instead of the test
    // crashing.
    if (!p) return "popen failed";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Gives an empty text for n of zero or less.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

class Session : public RelataTest {
protected:
    // Ends the server process of a connection and waits until it is gone.
    void Terminate(int pid) {
        const std::string p = std::to_string(pid);
        // pg_terminate_backend only signals the process, so the loop below waits until
        // pg_stat_activity no longer lists the pid: 100 polls of 50 ms, about five seconds.
        Exec("select pg_terminate_backend(" + p + ")");
        for (int i = 0; i < 100; ++i) {
            if (Scalar("select count(*) from pg_stat_activity where pid = " + p) == "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Records the failure and returns, so the test goes on against a connection that may still
        // be alive.
        ADD_FAILURE() << "server process " << p << " did not end";
    }
};

// --- text encoding ----------------------------------------------------------------------

TEST_F(Session, ProgramConnectionStoresAndReadsSerbianLetters) {
    Exec("create table enc (s text, c char(40))");
    // The fixture connected with the settings' connection text, as the program does.
    const std::string letters = "čćžšđ ČĆŽŠĐ";
    // Forty two-byte letters are 80 bytes, but char(40) counts characters, so length(c) = 40 below
    // shows that the server received letters and not bytes.
    const std::string forty = Repeat("č", 40);
    ASSERT_TRUE(relata::PGEXEC(conn, "insert into enc values (" + relata::PGDATA(letters) + "," +
                                         relata::PGDATA(forty) + ")"));
    // A successful insert shows no box.
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(relata::PGGET(conn, "select s from enc"), Value(letters));
    EXPECT_EQ(relata::PGGET(conn, "select c from enc"), Value(forty));
    EXPECT_EQ(relata::PGGET(conn, "select length(c) from enc"), Value(40));
    // Independent UTF-8 clients read the same letters.
    EXPECT_EQ(Scalar("select s from enc"), letters);
    // Joining both columns with '|' checks them in one psql line; forty letters fill char(40), so
    // no padding appears after the last č.
    EXPECT_EQ(Psql(DbName(), "select s || '|' || c from enc"), letters + "|" + forty);
}

TEST_F(Session, EveryConnectionSpeaksUtf8WhateverItIsAskedFor) {
    // Both the environment (WIN1250) and the connection text (LATIN2) ask for another encoding;
    // every path below must still end in UTF8.
    EnvVar env("PGCLIENTENCODING", "WIN1250");
    const std::string text = ConnInfo() + " client_encoding=LATIN2";
    auto plain = TRelata::New();
    ASSERT_TRUE(plain->Connect(text));
    EXPECT_EQ(relata::PGGET(plain, "show client_encoding"), Value("UTF8"));
    EXPECT_EQ(relata::PGGET(plain, "select 'Đurđevak'::text"), Value("Đurđevak"));
    // Checks that a reset does not fall back to the encoding the text asked for.
    ASSERT_TRUE(plain->Reset());
    EXPECT_EQ(relata::PGGET(plain, "show client_encoding"), Value("UTF8"));
    plain->DisConnect();

    auto started = TRelata::New();
    // ConnectStart is a second way to open a connection, checked separately.
    ASSERT_TRUE(started->ConnectStart(text));
    EXPECT_EQ(relata::PGGET(started, "show client_encoding"), Value("UTF8"));

    auto login = TRelata::New();
    ASSERT_TRUE(login->SetDbLogin("", "", "", "", text, "", ""));
    EXPECT_EQ(relata::PGGET(login, "show client_encoding"), Value("UTF8"));
    EXPECT_EQ(login->Db(), DbName());
}

// --- the session across a reset ---------------------------------------------------------

TEST_F(Session, ResetRestoresTheSessionSettings) {
    ASSERT_TRUE(relata::PGSESSION(conn, "set search_path to public, root, funkcije, pg_catalog;"));
    EXPECT_EQ(conn->SessionStatements().size(), 3u);  // the fixture's two and this one
    // The pid is read before the reset so that a differing pid afterwards proves a new server
    // process, not a kept one.
    const int pid = conn->BackendPID();
    ASSERT_TRUE(conn->Reset());
    EXPECT_NE(conn->BackendPID(), pid);  // a new server process
    EXPECT_EQ(relata::PGGET(conn, "show search_path"), Value("public, root, funkcije, pg_catalog"));
    EXPECT_EQ(relata::PGGET(conn, "show datestyle"), Value("SQL, DMY"));
    // With datestyle SQL, DMY restored, the day comes first; ToText compares the printed form.
    EXPECT_EQ(relata::PGGET(conn, "select '05.03.2024'::date").ToText(), "05.03.2024");
    EXPECT_EQ(relata::PGGET(conn, "show standard_conforming_strings"), Value("on"));

    // A failed statement is no session setting; a new connection starts without any.
    EXPECT_FALSE(conn->ExecSession("set no_such_setting to 1;", false));
    EXPECT_EQ(conn->SessionStatements().size(), 3u);
    // A fresh Connect on the same object drops the remembered session statements.
    ASSERT_TRUE(conn->Connect(ConnInfo()));
    EXPECT_TRUE(conn->SessionStatements().empty());
}

// A server process that went away (a server restarted): the failed statement resets the
// connection once with its session; a read or a repeatable text runs again at once, any
// other statement fails and the next one finds the connection sound.
TEST_F(Session, ALostConnectionIsResetOnceAndOnlySafeStatementsRunAgain) {
    relata::SetResetOnLoss(*conn, true);  // as the program's own connection
    ASSERT_TRUE(relata::PGSESSION(conn, "set search_path to public, root, funkcije, pg_catalog;"));
    Exec("create table lost (oid oid not null default nextval('public.row_oid_seq')::oid, a int)");
    auto other = TRelata::New();
    ASSERT_TRUE(other->Connect(ConnInfo()));
    // Runs the termination through a second connection, because conn's own server process is the
    // one being ended. The 5000 ms argument makes pg_terminate_backend wait for the process to
    // exit. ASSERT_TRUE inside the lambda returns from the lambda only.
    auto kill = [&] {
        const std::string pid = std::to_string(conn->BackendPID());
        ASSERT_TRUE(relata::PGEXEC(other, "select pg_terminate_backend(" + pid + ", 5000);"));
    };
    struct Case {
        const char* name;
        const char* sql;
        bool repeatable, ok;
        // The count is cumulative, since the table is never emptied: the failed write leaves 0,
        // and the repeatable write, run again after the reset, leaves 1.
        const char* rows;  // rows of lost afterwards
    } cases[] = {
        {"read", "select 1;", false, true, "0"},
        {"write", "insert into lost (a) values (1);", false, false, "0"},
        {"repeatable write", "insert into lost (a) values (2);", true, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends conn's server process afresh, so each statement meets a lost connection.
        kill();
        const bool ok = c.repeatable ? relata::PGEXECREPEATABLE(conn, c.sql, false)
                                     : relata::PGEXEC(conn, c.sql, false);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(Scalar("select count(*) from lost"), c.rows);
        // The connection is sound again, with its session.
        EXPECT_EQ(relata::PGGET(conn, "show search_path"),
                  Value("public, root, funkcije, pg_catalog"));
    }
    // Leading whitespace, including CR LF, and upper case still count as a read; "selection" does
    // not, because the keyword must stand as a whole word.
    EXPECT_TRUE(TRelata::IsRead("\r\n  SELECT x"));
    EXPECT_FALSE(TRelata::IsRead("update t set a=1"));
    EXPECT_FALSE(TRelata::IsRead("selection"));
}

// --- literals and standard_conforming_strings -------------------------------------------

TEST_F(Session, ConnectionsTurnStandardStringsOnAlsoAfterReset) {
    // A database default of off; both a new connection and its reset must still show on.
    Exec("alter database " + DbName() + " set standard_conforming_strings = off");
    auto c = TRelata::New();
    ASSERT_TRUE(c->Connect(ConnInfo()));
    EXPECT_EQ(relata::PGGET(c, "show standard_conforming_strings"), Value("on"));
    EXPECT_TRUE(c->StandardStrings());
    ASSERT_TRUE(c->Reset());
    EXPECT_EQ(relata::PGGET(c, "show standard_conforming_strings"), Value("on"));
}

TEST_F(Session, LiteralsReadBackExactlyWithStandardStringsOff) {
    Exec(
        "create table lit (oid oid not null default nextval('public.row_oid_seq')::oid unique,"
        " a text, b text)");
    Exec("insert into lit (a, b) values ('ostaje', '')");
    // Registers the table for PGAPPEND; in the failure test below, an unregistered name is
    // refused.
    conn->Tables.Push(Value::List({"public", "lit"}));
    const std::string slash = "x\\";
    const std::string attack = "); delete from lit; --";
    // With standard strings on, only the quote is doubled and the backslash stays single.
    EXPECT_EQ(relata::PGDATA(Value("it's\\x"), conn.get()), "'it''s\\x'");

    // Set through the connection itself, so that StandardStrings can follow the change.
    ASSERT_TRUE(relata::PGEXEC(conn, "set standard_conforming_strings to off;"));
    EXPECT_FALSE(conn->StandardStrings());
    // With standard strings off, the literal switches to the E'' form and the backslash is doubled
    // as well.
    EXPECT_EQ(relata::PGDATA(Value("it's\\x"), conn.get()), "E'it''s\\\\x'");

    // TOPGSET fills Var1 and Var2, in order, with the list's values as literals.
    std::string sql = "insert into lit (a, b) values (Var1, Var2);";
    relata::TOPGSET(sql, Value::List({slash, attack}));
    EXPECT_TRUE(relata::PGEXEC(conn, sql, false)) << sql;
    EXPECT_GT(relata::PGAPPEND(conn, "lit", Value::List({"a", "b"}), Value::List({slash, "2"})), 0);
    // The original row still being there shows that the delete text stayed inside a literal.
    EXPECT_EQ(Scalar("select count(*) from lit where a = 'ostaje'"), "1");
    EXPECT_EQ(Scalar("select b from lit where a = 'x\\' and b <> '2'"), attack);
    // Two rows: one from the TOPGSET insert and one from PGAPPEND.
    EXPECT_EQ(Scalar("select count(*) from lit where a = 'x\\'"), "2");
}

// --- the latest failure -----------------------------------------------------------------

TEST_F(Session, AppendTellsItsThreeFailuresApart) {
    Exec(
        "create table u (oid oid not null default nextval('public.row_oid_seq')::oid unique,"
        " k int unique)");
    conn->Tables.Push(Value::List({"public", "u"}));
    // A success leaves the latest failure at None.
    ASSERT_GT(relata::PGAPPEND(conn, "u", Value::List({"k"}), Value::List({1})), 0);
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::None);

    // "tudja" was never pushed onto Tables, so the append is refused before anything reaches the
    // server.
    EXPECT_EQ(relata::PGAPPEND(conn, "tudja", Value::List({"k"}), Value::List({1})), 0);
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::Refused);

    // The same key 1 again reaches the server and fails there.
    EXPECT_EQ(relata::PGAPPEND(conn, "u", Value::List({"k"}), Value::List({1})), 0);
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::Server);
    EXPECT_EQ(conn->LastFailure().sqlState, "23505");  // unique key
    // The recorded statement is the text PGAPPEND built, CR LF and returning oid included.
    EXPECT_EQ(conn->LastFailure().statement, "insert into u (k)\r\nvalues (1) returning oid;");
    EXPECT_NE(conn->LastFailure().message.find("duplicate key"), std::string::npos);

    Terminate(conn->BackendPID());
    boxes.Clear();
    EXPECT_EQ(relata::PGAPPEND(conn, "u", Value::List({"k"}), Value::List({2})), 0);
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::Connection);
    EXPECT_EQ(boxes.Messages().size(), 1u);  // the box stays as it was
}

TEST_F(Session, FailureRecordsTheStatementWithoutPasswords) {
    // The recorded statement shows *** in place of the password.
    EXPECT_FALSE(relata::PGEXEC(conn, "alter role no_such_role password 'tajna1';", false));
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::Server);
    EXPECT_EQ(conn->LastFailure().sqlState, "42704");
    EXPECT_EQ(conn->LastFailure().statement, "alter role no_such_role password '***';");
    // A later success clears the recorded failure.
    EXPECT_TRUE(relata::PGEXEC(conn, "select 1"));
    EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::None);

    // The pairs fix ElideSecrets' outputs: a quoted value becomes '***', a value inside a
    // connection text becomes ***, an E'' literal turns into a plain '***', and texts that merely
    // contain the word, such as "passwords" or a comment, stay unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"select dblink_connect('host=m password=tajna user=a')",
         "select dblink_connect('host=m password=*** user=a')"},
        {"x password = 'a b\\'c' y", "x password = *** y"},
        {"create role r PASSWORD 'it''s'", "create role r PASSWORD '***'"},
        {"select 'passwords' as t", "select 'passwords' as t"},
        {"alter user u password E'a\\'b' x", "alter user u password '***' x"},
        {"-- password is kept", "-- password is kept"},
    };
    for (const auto& c : cases) EXPECT_EQ(relata::ElideSecrets(c.in), c.out) << c.in;
}

TEST_F(Session, BusyFlagAndPointerComeBackWhenAnObserverOrABoxThrows) {
    conn->SetObserver([](const std::string&) { throw std::runtime_error("observer"); });
    EXPECT_THROW(conn->Exec("select 1"), std::runtime_error);
    // The busy flag is back to true even though the observer threw.
    EXPECT_EQ(lPgReady, Value(true));
    conn->SetObserver(nullptr);

    boxes.Clear();
    boxes.onShow = [](const vt::ShownMessage&) { throw std::runtime_error("box"); };
    EXPECT_THROW(conn->Exec("select from no_such_table"), std::runtime_error);
    boxes.onShow = nullptr;
    EXPECT_EQ(lPgReady, Value(true));
    // The pointer was changed once and restored once, despite the box throwing.
    EXPECT_EQ(boxes.Pointer(), (std::vector<bool>{true, false}));
}
