// A server stopped and started again under a connection that resets on loss: the same
// connection object finds the server again with its session, a transaction cut with the
// connection is never finished half, and a server that takes the connection but never
// answers costs a bounded wait. Each test has a cluster of its own to stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "relata/lossreset.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/errorlog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/privatecluster.h"
#include "tests/support/silentrelay.h"

using relata::PgFailure;
using relata::TRelata;
using rt::Value;

namespace {

const std::string kServerGone =
    "Server baze podataka nije dostupan.\r\nProverite server i mrezu, pa pokusajte ponovo.";

class Reconnect : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cluster.Ready()) GTEST_SKIP() << cluster.Why();
        ASSERT_TRUE(log.isValid());
        previousLog = rt::ErrorLogPath();
        rt::SetErrorLogPath(log.filePath("error.log").toStdString());
        conn = TRelata::New();
        ASSERT_TRUE(conn->Connect(cluster.ConnInfo())) << conn->ErrorMessage();
        relata::SetResetOnLoss(*conn, true);  // as the program's own connection
        ASSERT_TRUE(relata::PGSESSION(conn, "set search_path to kasa, public;"));
        ASSERT_TRUE(relata::PGSESSION(conn, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGEXEC(conn, "create schema kasa; create table kasa.t (a int);"));
        boxes.Clear();
    }
    void TearDown() override {
        if (conn) {
            relata::SetResetOnLoss(*conn, false);
            conn->DisConnect();
        }
        rt::SetErrorLogPath(previousLog);
    }

    std::string Log() const {
        QFile f(log.filePath("error.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "";
    }
    // What the cashier was shown since the last look, each box once.
    std::string Shown() {
        std::string out;
        for (const auto& m : boxes.Messages()) out += m.title + " | " + m.text + "\n";
        boxes.Clear();
        return out;
    }
    std::string Rows() { return relata::PGGET(conn, "select count(*) from kasa.t").ToText(); }

    vt::PrivateCluster cluster;
    vt::MessageRecorder boxes;
    QTemporaryDir log;
    std::string previousLog;
    std::shared_ptr<TRelata> conn;
};

}  // namespace

TEST_F(Reconnect, TheSameConnectionFindsTheServerAgainWithItsSession) {
    const relata::PgConn* before = conn->ConnId();
    ASSERT_TRUE(cluster.Stop());
    // Every statement while the server is down fails, each one trying again.
    for (const char* sql :
         {"insert into t values (1);", "select 1;", "insert into t values (2);"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(relata::PGEXEC(conn, sql));
        EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::Connection);
        EXPECT_EQ(Shown(), "Greska | " + kServerGone + "\n");
    }
    EXPECT_NE(Log().find("insert into t values (2);"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Server baze"), std::string::npos) << "the log keeps the technical text";

    ASSERT_TRUE(cluster.Start());
    EXPECT_TRUE(relata::PGEXEC(conn, "insert into t values (3);"));
    EXPECT_TRUE(relata::PGEXEC(conn, "insert into t values (4);"));
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Rows(), "2");
    EXPECT_NE(conn->ConnId(), before);  // a new handle inside the same object
    struct Setting {
        const char* show;
        const char* value;
    } settings[] = {
        {"show search_path", "kasa, public"},
        {"show datestyle", "SQL, DMY"},
        {"show client_encoding", "UTF8"},
        {"show standard_conforming_strings", "on"},
    };
    for (const Setting& s : settings) EXPECT_EQ(relata::PGGET(conn, s.show), Value(s.value));
    EXPECT_EQ(relata::PGGET(conn, "select '05.03.2024'::date"), Value("05/03/2024"));  // day first
    EXPECT_EQ(relata::PGGET(conn, "select 'Đurđevak'::text"), Value("Đurđevak"));
    EXPECT_EQ(conn->SessionStatements().size(), 2u);
}

// The statements after the cut would run one by one on the new connection: they fail until
// the caller ends the transaction; a commit says the work is lost, a rollback goes through.
TEST_F(Reconnect, ATransactionCutWithTheConnectionIsNeverFinishedHalf) {
    struct Case {
        const char* name;
        bool backBeforeTheNext;  // the server is up again when the next statement comes
        const char* end;
        bool endOk;
    } cases[] = {
        {"back at once, commit", true, "commit;", false},
        {"back at once, rollback", true, "rollback;", true},
        {"still down, commit", false, "commit;", false},
        {"still down, rollback", false, "rollback;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(relata::PGEXEC(conn, "delete from t;"));
        ASSERT_TRUE(relata::PGEXEC(conn, "begin;"));
        ASSERT_TRUE(relata::PGEXEC(conn, "insert into t values (1);"));
        ASSERT_TRUE(cluster.Stop());
        if (c.backBeforeTheNext) {
            ASSERT_TRUE(cluster.Start());
        }
        EXPECT_FALSE(relata::PGEXEC(conn, "insert into t values (2);", false));
        if (!c.backBeforeTheNext) {
            ASSERT_TRUE(cluster.Start());
        }
        EXPECT_FALSE(relata::PGEXEC(conn, "insert into t values (3);", false));
        EXPECT_FALSE(relata::PGEXEC(conn, "select 1;", false));
        EXPECT_EQ(relata::PGEXEC(conn, c.end, false), c.endOk);
        EXPECT_EQ(Rows(), "0");
        // The transaction is over: statements run again.
        EXPECT_TRUE(relata::PGEXEC(conn, "insert into t values (4);"));
        EXPECT_EQ(Rows(), "1");
        EXPECT_EQ(relata::PGGET(conn, "show search_path"), Value("kasa, public"));
    }
}

// A server host that takes the connection and never answers (a hung or half-dead machine):
// the statement gives up after the bound, and the server back on the port is found again.
TEST_F(Reconnect, AServerThatNeverAnswersCostsABoundedWait) {
    ASSERT_TRUE(relata::PGEXEC(conn, "alter role postgres password 'tajna';"));
    auto tcp = TRelata::New();
    ASSERT_TRUE(tcp->Connect("host=127.0.0.1 port=" + std::to_string(cluster.Port()) +
                             " user=postgres password=tajna dbname=postgres"))
        << tcp->ErrorMessage();
    relata::SetResetOnLoss(*tcp, true);
    ASSERT_TRUE(cluster.Stop());

    const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(mute, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(cluster.Port()));
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(mute, 8), 0);  // the kernel takes the connection; nobody answers
    EXPECT_FALSE(relata::PGEXEC(tcp, "select 1;"));  // the lost session
    EXPECT_FALSE(relata::PGEXEC(tcp, "select 2;"));  // a connection that never answers
    EXPECT_EQ(tcp->LastFailure().kind, PgFailure::Kind::Connection);
    EXPECT_NE(tcp->LastFailure().message.find("no answer from the server"), std::string::npos)
        << tcp->LastFailure().message;
    ::close(mute);

    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(relata::PGGET(tcp, "select 3"), Value("3"));
    relata::SetResetOnLoss(*tcp, false);
    tcp->DisConnect();
}

// A server that takes a statement and then stays silent (a relay that swallows everything):
// the statement ends at the connection's answer wait with the box that the server cannot be
// reached, a statement that only runs long is cancelled on the server, and a transaction the
// silence cut is never finished half.
TEST_F(Reconnect, AStatementLeftUnansweredEndsAtTheAnswerWait) {
    ASSERT_TRUE(relata::PGEXEC(conn, "alter role postgres password 'tajna';"));
    vt::SilentRelay relay(cluster.Port());
    ASSERT_TRUE(relay.IsValid());
    auto tcp = TRelata::New();
    ASSERT_TRUE(tcp->Connect("host=127.0.0.1 port=" + std::to_string(relay.Port()) +
                             " user=postgres password=tajna dbname=postgres"))
        << tcp->ErrorMessage();
    relata::SetResetOnLoss(*tcp, true);
    tcp->SetAnswerWait(300);
    const std::string gone = "Greska | " + kServerGone + "\n";

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(relata::PGEXEC(tcp, "select pg_sleep(60);"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "no bound";
    EXPECT_EQ(tcp->LastFailure().kind, PgFailure::Kind::Connection);
    EXPECT_NE(tcp->LastFailure().message.find("no answer from the server within 300 ms"),
              std::string::npos)
        << tcp->LastFailure().message;
    EXPECT_EQ(Shown(), gone);
    // The cancel reached the server: the long statement does not run on.
    std::string running;
    for (int i = 0; i < 100; ++i) {
        running = relata::PGGET(conn,
                                "select count(*) from pg_stat_activity where query = "
                                "'select pg_sleep(60);'")
                      .ToText();
        if (running == "0") break;
        ::usleep(100000);
    }
    EXPECT_EQ(running, "0");

    ASSERT_TRUE(relata::PGEXEC(tcp, "begin;"));
    ASSERT_TRUE(relata::PGEXEC(tcp, "insert into kasa.t values (1);"));
    relay.SetSilent(true);
    EXPECT_FALSE(relata::PGEXEC(tcp, "insert into kasa.t values (2);"));
    EXPECT_EQ(Shown(), gone);
    relay.SetSilent(false);
    EXPECT_FALSE(relata::PGEXEC(tcp, "commit;"));
    EXPECT_EQ(relata::PGGET(tcp, "select count(*) from kasa.t"), Value("0"));
    EXPECT_EQ(Rows(), "0");
    relata::SetResetOnLoss(*tcp, false);
    tcp->DisConnect();
}
