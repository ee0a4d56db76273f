/*
 * Tests the asynchronous side of a TRelata connection against a live server, using the RelataTest
 * fixture's conn, Exec, Scalar and ConnInfo. Most tests send work without waiting for it, then
 * drain it in a loop. Each loop polls the connection socket for up to 100 ms, calls ConsumeInput
 * or Notify, and stops at a five-second deadline, so a stalled server fails the test instead of
 * hanging it. The tests check that GetResult hands out results apart from conn->Result and ends
 * with an empty result, and that cancel, listen/notify, step-wise connect and reset all work. A
 * last test checks that tracing stops at Untrace.
 */
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "tests/relata/relata_fixture.h"

using relata::TRelata;
using rt::Value;

namespace {

// Waits until the connection's socket has something to read (or the time is up).
bool WaitReadable(TRelata& c, int ms) {
    // The events field asks for POLLIN and revents starts at zero. poll returns the count of ready
    // descriptors, 0 on timeout and -1 on error, so only a positive count means data arrived.
    pollfd p{c.Socket(), POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

TEST_F(RelataTest, SendQueryThenResults) {
    ASSERT_TRUE(conn->SendQuery("select n from generate_series(1, 3) n"));
    auto start = std::chrono::steady_clock::now();
    // IsBusy stays true until the whole result has been read off the socket. Each pass waits
    // briefly and then reads, and ConsumeInput must report 1 on every pass.
    while (conn->IsBusy()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        WaitReadable(*conn, 100);
        ASSERT_EQ(conn->ConsumeInput(), 1);
    }
    // IsBusy is now false, so GetResult returns at once with the three generate_series rows.
    auto res = conn->GetResult();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->rows, 3);
    EXPECT_EQ(res->Get("n").Kind(), 'N');  // carries the type table
    EXPECT_NE(conn->Result, res);          // not stored as the connection's result
    // After the last result: a result over nothing, not null.
    auto last = conn->GetResult();
    ASSERT_TRUE(last);
    // A null resID is the marker for the end of results. The drain loop in the cancel test relies
    // on it.
    EXPECT_EQ(last->resID(), nullptr);
    EXPECT_EQ(last->rows, 0);
    EXPECT_EQ(last->cols, 0);
    relata::PGCLOSE(res);
    EXPECT_TRUE(conn->Exec("select 1"));  // the connection is usable again
}

// Toggles non-blocking mode both ways and reads it back each time. The socket descriptor of a live
// connection is non-negative.
TEST_F(RelataTest, NonBlockingAndFlush) {
    EXPECT_FALSE(conn->IsNonBlocking());
    EXPECT_TRUE(conn->SetNonBlocking(true));
    EXPECT_TRUE(conn->IsNonBlocking());
    EXPECT_TRUE(conn->Flush());  // nothing queued
    EXPECT_TRUE(conn->SetNonBlocking(false));
    EXPECT_FALSE(conn->IsNonBlocking());
    EXPECT_GE(conn->Socket(), 0);
}

TEST_F(RelataTest, RequestCancelEndsALongStatement) {
    ASSERT_TRUE(conn->SendQuery("select pg_sleep(10)"));
    // A cancel that reaches the server before the statement runs is lost: wait for it.
    const std::string running =
        "select count(*) from pg_stat_activity where pid = " + std::to_string(conn->BackendPID()) +
        " and state = 'active' and query like '%pg_sleep%'";
    // Scalar runs this check while conn is still busy with the sleep. It tries up to 100 times at
    // 20 ms, about two seconds at most, until conn's backend shows pg_sleep as active.
    for (int i = 0; i < 100 && Scalar(running) != "1"; ++i) usleep(20000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(conn->RequestCancel());
    auto res = conn->GetResult();  // blocks until the server answers
    auto took = std::chrono::steady_clock::now() - start;
    // The statement sleeps for ten seconds, so an answer within five shows that the cancel cut it
    // short.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(res->ResultErrorField('C'), "57014");  // query_canceled
    // Reads and drops any further results up to the end marker, so that the Exec below starts on
    // an idle connection.
    while (conn->GetResult()->resID()) {
    }
    EXPECT_TRUE(conn->Exec("select 1"));
}

// Notify has two forms. The string form returns the channel name, or "" when nothing is pending.
// The PqNotification form fills channel, payload and pid, and returns whether one was pending.
TEST_F(RelataTest, ListenNotifyGivesTheChannel) {
    EXPECT_EQ(conn->Notify(), "");  // none pending
    ASSERT_TRUE(conn->Exec("listen kasa_kanal"));
    Exec("notify kasa_kanal, 'poruka'");  // from the fixture's own connection
    relata::PqNotification n;
    auto start = std::chrono::steady_clock::now();
    while (!conn->Notify(n)) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        WaitReadable(*conn, 100);
        conn->ConsumeInput();
    }
    EXPECT_EQ(n.channel, "kasa_kanal");
    EXPECT_EQ(n.payload, "poruka");
    // The notify came from a different backend, so the sender pid cannot be conn's own.
    EXPECT_NE(n.pid, conn->BackendPID());

    // This notify has no payload and is read through the string form, which stays empty until one
    // arrives.
    Exec("notify kasa_kanal");
    std::string channel;
    start = std::chrono::steady_clock::now();
    while ((channel = conn->Notify()).empty()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        WaitReadable(*conn, 100);
        conn->ConsumeInput();
    }
    EXPECT_EQ(channel, "kasa_kanal");
}

// ConnectStart reports false at once for a bad database and leaves no handle. ConnectPoll then
// returns 0, the failed state.
TEST_F(RelataTest, ConnectStartAndPoll) {
    auto other = TRelata::New();
    EXPECT_FALSE(other->ConnectStart(ConnInfo() + " dbname=no_such_db_h3"));
    EXPECT_EQ(other->ConnId(), nullptr);
    EXPECT_FALSE(other->Connected());
    EXPECT_EQ(other->ConnectPoll(), 0);

    ASSERT_TRUE(other->ConnectStart(ConnInfo()));
    EXPECT_FALSE(other->Connected());
    // ConnectPoll states follow the libpq polling codes: 0 failed, 1 reading, 2 writing, 3 done.
    EXPECT_EQ(other->ConnectPoll(), 3);  // already done
    EXPECT_TRUE(other->Exec("select 1"));

    // Reset in steps.
    const int oldPid = other->BackendPID();
    // ResetStart returns 1 once the reset has begun.
    ASSERT_EQ(other->ResetStart(), 1);
    // Starting from 2 makes the first wait a write wait. After that, each state picks POLLIN for 1
    // and POLLOUT otherwise, until the reset finishes with 3 or fails with 0.
    int state = 2;
    auto start = std::chrono::steady_clock::now();
    while (state != 3 && state != 0) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        pollfd p{other->Socket(), short(state == 1 ? POLLIN : POLLOUT), 0};
        ::poll(&p, 1, 100);
        state = other->ResetPoll();
    }
    EXPECT_EQ(state, 3);
    // A new backend pid shows that the reset opened a fresh server session.
    EXPECT_NE(other->BackendPID(), oldPid);
}

TEST_F(RelataTest, TraceWritesTheProtocol) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Trace and Untrace both return the connection itself, so calls can be chained.
    EXPECT_EQ(&conn->Trace(f), conn.get());
    conn->Exec("select 'traced'");
    EXPECT_EQ(&conn->Untrace(), conn.get());
    conn->Exec("select 'not traced'");
    // Flushing and then rewinding makes everything written through the FILE readable. The loop
    // below appends 512-byte chunks until fread returns 0.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    std::fclose(f);
    EXPECT_NE(text.find("traced"), std::string::npos);
    // "not traced" is absent although the statement ran, so the trace output ended at Untrace.
    EXPECT_EQ(text.find("not traced"), std::string::npos);
}
