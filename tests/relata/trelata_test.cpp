/*
 * Tests the synchronous TRelata API against a live server through the RelataTest fixture. It
 * covers version parsing, the description of the connection, reconnects and resets, Exec failures
 * and their message boxes, escaping, parameterized execution, the statement observer, and behavior
 * when the client library cannot be loaded. The fixture's boxes records each message box shown, so
 * tests can require exactly one box or none. lPgReady is a global flag that is read while and
 * after a box is shown. Env supplies the same user and port settings the environment gives the
 * server connection.
 */
#include <cstdlib>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "tests/relata/relata_fixture.h"

using relata::TRelata;
using rt::Value;

namespace {

// Returns the fallback when the variable is unset or set to an empty string.
std::string Env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

// Numbers below 100000 split into three parts, and from 100000 up into two. For example, 80307
// gives 8, 3, 7 and 100005 gives 10, 5. PidColumn returns "procpid" for the 8.3 case and "pid" for
// all the others.
TEST(TRelataVersion, FromServerVersionNumber) {
    struct Case {
        int number;
        std::vector<int> version;
        const char* pidColumn;
    };
    const Case cases[] = {
        {80307, {8, 3, 7}, "procpid"},
        {90004, {9, 0, 4}, "pid"},
        {100005, {10, 5}, "pid"},
        {150004, {15, 4}, "pid"},
    };
    for (const Case& c : cases) {
        Value v = TRelata::VersionFromNumber(c.number);
        // The Value list is indexed from 1, which is why the loop below reads v[i + 1].
        ASSERT_EQ(v.Size(), c.version.size()) << c.number;
        for (std::size_t i = 0; i < c.version.size(); ++i)
            EXPECT_EQ(v[i + 1].Int(), c.version[i]) << c.number;
        EXPECT_EQ(TRelata::PidColumn(v), c.pidColumn) << c.number;
    }
}

TEST_F(RelataTest, ConnectDescribesTheConnection) {
    EXPECT_TRUE(conn->Connected());
    EXPECT_NE(conn->ConnId(), nullptr);
    // A Status of 0 is the libpq value for an open, good connection.
    EXPECT_EQ(conn->Status(), 0);
    EXPECT_EQ(conn->Pid().Int(), conn->BackendPID());
    EXPECT_EQ(conn->Version.Size(), 2u);  // the cluster is 10 or later
    // The first version part is the major number. For example, 150004 / 10000 gives 15.
    EXPECT_EQ(conn->Version[1].Int(), conn->ServerVersion() / 10000);
    EXPECT_EQ(conn->Db(), DbName());
    EXPECT_EQ(conn->User(), Env("PGUSER", "postgres"));
    EXPECT_EQ(conn->Port(), Env("PGPORT"));
    EXPECT_GE(conn->ProtocolVersion(), 3);
    // Over the local socket the server sees no client address.
    EXPECT_EQ(conn->Ip().Kind(), 'C');
    EXPECT_EQ(conn->Ip().Text(), "");
    EXPECT_TRUE(boxes.Messages().empty());

    // Connect empties the type table and the table list.
    EXPECT_GT(conn->Types.Size(), 0u);
    // Adds a table entry so that the reconnect below has something to clear.
    conn->Tables.Push(Value::List({"public", "godina"}));
    Value oldTypes = conn->Types;
    // Connects again on the same object while it is already connected.
    ASSERT_TRUE(conn->Connect(ConnInfo()));
    EXPECT_EQ(conn->Types.Size(), 0u);
    EXPECT_EQ(conn->Tables.Size(), 0u);
}

TEST_F(RelataTest, IpOverTcp) {
    const std::string host = Env("VIDO_PG_TCP_HOST", "127.0.0.1");
    auto tcp = TRelata::New();
    std::vector<std::string> seen;
    // The observer records every statement the object sends. While Connect runs, that must be
    // exactly one query: the one that reads this client's address.
    tcp->SetObserver([&](const std::string& sql) { seen.push_back(sql); });
    ASSERT_TRUE(tcp->Connect("host=" + host + " port=" + Env("PGPORT") +
                             " user=postgres password=postgres dbname=" + DbName()))
        << tcp->ErrorMessage();
    tcp->SetObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "select host(client_addr)::bpchar from pg_stat_activity where "
                        "pid=pg_backend_pid();"}));
    // The default host is the loopback address, so the server sees the client at the same address
    // it was reached on.
    EXPECT_EQ(tcp->Ip().Text(), host);
    EXPECT_EQ(tcp->Host(), host);
    tcp->DisConnect();
}

// A failed Connect drops the handle but keeps Version, Pid and Ip from the previous connection. It
// puts the bad database name in ErrorMessage and shows no box.
TEST_F(RelataTest, FailedConnectKeepsTheDescription) {
    const Value version = conn->Version;
    const Value pid = conn->Pid();
    const Value ip = conn->Ip();
    EXPECT_FALSE(conn->Connect(ConnInfo() + " dbname=no_such_database_h3"));
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(conn->ConnId(), nullptr);
    EXPECT_EQ(conn->Version, version);
    EXPECT_EQ(conn->Pid(), pid);
    EXPECT_EQ(conn->Ip(), ip);
    EXPECT_NE(conn->ErrorMessage().find("no_such_database_h3"), std::string::npos);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(RelataTest, ConnectAgainClosesTheOldConnection) {
    const int oldPid = conn->BackendPID();
    ASSERT_TRUE(conn->Connect(ConnInfo()));
    EXPECT_NE(conn->BackendPID(), oldPid);
    // The old server process goes away once its connection is closed.
    std::string left = "1";
    // Waits up to 50 times 100 ms, about five seconds, for the old backend to leave
    // pg_stat_activity.
    for (int i = 0; i < 50 && left != "0"; ++i) {
        left =
            Scalar("select count(*) from pg_stat_activity where pid = " + std::to_string(oldPid));
        if (left != "0") usleep(100000);
    }
    EXPECT_EQ(left, "0");
}

// A second DisConnect, and a DisConnect on an object that was never connected, only leave it
// disconnected.
TEST_F(RelataTest, DisConnectTwiceAndWithoutConnection) {
    conn->DisConnect();
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(conn->ConnId(), nullptr);
    conn->DisConnect();
    auto fresh = TRelata::New();
    fresh->DisConnect();
    EXPECT_FALSE(fresh->Connected());
}

TEST_F(RelataTest, SetDbLoginOpensWithoutMarkingConnected) {
    auto other = TRelata::New();
    // The arguments are host, port, two empty values, database, user and an empty password. The
    // resulting connection runs statements, yet Connected stays false.
    ASSERT_TRUE(other->SetDbLogin(Env("PGHOST"), Env("PGPORT"), "", "", DbName(),
                                  Env("PGUSER", "postgres"), ""))
        << other->ErrorMessage();
    EXPECT_FALSE(other->Connected());
    EXPECT_TRUE(other->Exec("select 1"));
    EXPECT_FALSE(other->SetDbLogin(Env("PGHOST"), Env("PGPORT"), "", "", "no_such_db_h3",
                                   Env("PGUSER", "postgres"), ""));
    EXPECT_EQ(other->ConnId(), nullptr);
}

TEST_F(RelataTest, ResetReconnects) {
    const int oldPid = conn->BackendPID();
    EXPECT_TRUE(conn->Reset());
    EXPECT_NE(conn->BackendPID(), oldPid);
    EXPECT_TRUE(conn->Connected());
    EXPECT_TRUE(conn->Exec("select 1"));
}

// The onShow hook records lPgReady at the moment the box appears. The flag must be false then and
// true again afterwards.
TEST_F(RelataTest, ExecSyntaxErrorShowsOneBox) {
    std::vector<Value> readyDuringBox;
    boxes.onShow = [&](const vt::ShownMessage&) { readyDuringBox.push_back(lPgReady); };
    EXPECT_FALSE(conn->Exec("selec 1"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // The box title carries the result status, 7, which ResStatus names PGRES_FATAL_ERROR. The
    // SQLSTATE 42601 is a syntax error.
    EXPECT_EQ(boxes.Messages()[0].title, "Result:7");
    EXPECT_NE(boxes.Messages()[0].text.find("selec"), std::string::npos);
    ASSERT_EQ(readyDuringBox.size(), 1u);
    EXPECT_EQ(readyDuringBox[0], Value(false));
    EXPECT_EQ(lPgReady, Value(true));
    ASSERT_TRUE(conn->Result);
    EXPECT_EQ(conn->Result->ResultStatus(), 7);
    EXPECT_EQ(conn->Result->ResultErrorField('C'), "42601");
    EXPECT_EQ(conn->Result->ResStatus(7), "PGRES_FATAL_ERROR");
    EXPECT_EQ(boxes.Pointer(), (std::vector<bool>{true, false}));

    boxes.Clear();
    // With false as the second argument, the failure shows no box, yet it still leaves the error
    // result in Result.
    EXPECT_FALSE(conn->Exec("selec 1", false));
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(conn->Result);
    EXPECT_EQ(lPgReady, Value(true));
}

// Empty statement text still yields a Result, with zero rows and zero columns.
TEST_F(RelataTest, ExecOfEmptyTextSucceedsWithoutRows) {
    EXPECT_TRUE(conn->Exec(""));
    ASSERT_TRUE(conn->Result);
    EXPECT_EQ(conn->Result->rows, 0);
    EXPECT_EQ(conn->Result->cols, 0);
    EXPECT_TRUE(boxes.Messages().empty());
}

// With no connection, Exec shows one box titled "Exec", leaves Result null and restores lPgReady
// to true.
TEST_F(RelataTest, ExecWithoutConnectionShowsExecBox) {
    auto fresh = TRelata::New();
    EXPECT_FALSE(fresh->Exec("select 1"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Exec");
    EXPECT_FALSE(fresh->Result);
    EXPECT_EQ(lPgReady, Value(true));
}

TEST_F(RelataTest, ResultHandedOutSurvivesLaterStatements) {
    // PGUSE hands out a result of its own, so the later Exec calls, which replace conn->Result,
    // leave it readable.
    auto res = relata::PGUSE(conn, "select 'kept' as a");
    ASSERT_TRUE(res);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(conn->Exec("select 2"));
    EXPECT_EQ(res->Get("a"), Value("kept"));
    relata::PGCLOSE(res);
}

TEST_F(RelataTest, Escaping) {
    EXPECT_EQ(conn->EscapeString(""), "");
    EXPECT_EQ(conn->EscapeString("a'b"), "a''b");
    // Six bytes, including a NUL, built with an explicit length so the string keeps the bytes
    // after the NUL.
    const std::string bytes("a\0b'\\\xff", 6);
    const std::string escaped = conn->EscapeBytea(bytes);
    EXPECT_EQ(escaped, conn->EscapeByteaConn(bytes));
    // The escaped form contains no NUL, so it can sit inside SQL text. The length check below
    // confirms the server decodes it back to six bytes.
    EXPECT_EQ(escaped.find('\0'), std::string::npos);
    EXPECT_EQ(conn->UnescapeBytea(escaped), bytes);
    // The escaped form is a valid bytea literal on this connection.
    auto res = Use("select length('" + escaped + "'::bytea) as n");
    EXPECT_EQ(res->Get("n").Int(), 6);
    relata::PGCLOSE(res);
    // Without a connection there are no rules to escape by.
    auto fresh = TRelata::New();
    EXPECT_EQ(fresh->EscapeString("a'b"), "");
}

TEST_F(RelataTest, ExecParams) {
    // The nullopt entry is sent as SQL NULL, so isnull reads true, and "41" + 1 gives 42.
    ASSERT_TRUE(conn->ExecParams("select $1::int4 + 1 as n, $2::text is null as isnull", 2, {},
                                 {std::string("41"), std::nullopt}, {}, {}, 0));
    ASSERT_TRUE(conn->Result);
    EXPECT_EQ(conn->Result->Get("n").Int(), 42);
    EXPECT_EQ(conn->Result->Get("isnull"), Value(true));
    // A statement the server rejects is still a result, and no box.
    EXPECT_TRUE(conn->ExecParams("selec $1", 1, {}, {std::string("x")}, {}, {}, 0));
    EXPECT_FALSE(conn->Result->ResultErrorMessage().empty());
    EXPECT_TRUE(boxes.Messages().empty());
    // Arrays shorter than the parameter count are refused, not read past.
    EXPECT_FALSE(conn->ExecParams("select $1, $2", 2, {}, {std::string("x")}, {}, {}, 0));
}

TEST_F(RelataTest, MakeEmptyPGResultLeavesResultAlone) {
    ASSERT_TRUE(conn->Exec("select 1"));
    auto last = conn->Result;
    // Builds a standalone result with the requested status. It does not replace conn->Result.
    auto empty = conn->MakeEmptyPGResult(1);  // command ok
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ResultStatus(), 1);
    EXPECT_EQ(empty->rows, 0);
    EXPECT_EQ(conn->Result, last);
}

TEST_F(RelataTest, ObserverSeesEveryStatement) {
    std::vector<std::string> seen;
    conn->SetObserver([&](const std::string& sql) { seen.push_back(sql); });
    conn->Exec("select 1");
    relata::PGGET(conn, "select 2");
    conn->ExecParams("select $1", 1, {}, {std::string("3")}, {}, {}, 0);
    // The observer sees statements from Exec, PGGET and ExecParams in call order. The
    // parameterized one appears with its placeholder, not the value.
    EXPECT_EQ(seen, (std::vector<std::string>{"select 1", "select 2", "select $1"}));
    conn->SetObserver(nullptr);
}

TEST_F(RelataTest, WrongClientLibraryFailsCleanly) {
    // Runs the whole API on an object whose library failed to load. Each call must end in false,
    // null, 0 or "" without a live connection. Status must be nonzero, GetResult must still return
    // an object, and only Exec shows a box, naming the library.
    auto check = [&](const std::shared_ptr<TRelata>& bad) {
        EXPECT_FALSE(bad->Handle()->Loaded());
        EXPECT_FALSE(bad->Connect(ConnInfo()));
        EXPECT_FALSE(bad->Connected());
        EXPECT_EQ(bad->ConnId(), nullptr);
        EXPECT_FALSE(bad->SetDbLogin("", "", "", "", "", "", ""));
        EXPECT_FALSE(bad->ConnectStart(ConnInfo()));
        EXPECT_EQ(bad->ConnectPoll(), 0);
        EXPECT_FALSE(bad->Reset());
        EXPECT_NE(bad->Status(), 0);
        EXPECT_EQ(bad->Db(), "");
        EXPECT_FALSE(bad->SendQuery("select 1"));
        EXPECT_EQ(bad->GetResult()->rows, 0);
        EXPECT_EQ(bad->EscapeString("x"), "");
        EXPECT_EQ(bad->UnescapeBytea("\\x41"), "");
        // Clears earlier boxes so the count below covers only this Exec.
        boxes.Clear();
        EXPECT_FALSE(bad->Exec("select 1"));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title, "Exec");
        EXPECT_NE(boxes.Messages()[0].text.find("no-such-libpq"), std::string::npos);
        EXPECT_EQ(relata::PGGET(bad, "select 1"), Value());
        EXPECT_FALSE(relata::PGTYPES(bad));
        bad->DisConnect();
    };
    check(TRelata::New("/nonexistent/no-such-libpq.so.5"));

    ::setenv("VIDO_LIBPQ", "no-such-libpq.so.5", 1);
    // New reads VIDO_LIBPQ while it constructs the object. Unsetting the variable afterwards
    // therefore does not change which library viaEnv tried.
    auto viaEnv = TRelata::New();
    ::unsetenv("VIDO_LIBPQ");
    check(viaEnv);
    // The real library is still found afterwards.
    EXPECT_TRUE(TRelata::New()->Handle()->Loaded());
}
