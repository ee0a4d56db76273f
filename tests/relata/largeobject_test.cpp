// Large objects: the five whole operations with their transaction frame, and the
// connection's large-object methods.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <source_location>
#include <string>
#include <vector>

#include "relata/pgblob.h"
#include "tests/relata/relata_fixture.h"

using relata::PgOid;

namespace {

// These are the two statements the observer records around each whole large-object operation.
const std::vector<std::string> kFrame = {"BEGIN TRANSACTION;", "COMMIT TRANSACTION;"};

// Because ExpectOneFrame expects exactly the two frame statements, the large-object calls
// themselves never reach the observer. Only the transaction frame is recorded.
class LargeObjectTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        // When the database is unavailable the test is skipped, and the observer is not installed.
        if (IsSkipped() || HasFatalFailure()) return;
        conn->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        // The observer is detached first, because its lambda refers to this fixture's sent list.
        if (conn) conn->SetObserver(nullptr);
        RelataTest::TearDown();
    }
    // Clears what was seen so far and marks the busy flag as not yet set.
    void Fresh() {
        sent.clear();
        // Resetting lPgReady lets ExpectOneFrame show that the operation set it back to true.
        lPgReady = false;
    }
    // One whole transaction frame was sent and lPgReady is set again.
    void ExpectOneFrame(std::source_location at = std::source_location::current()) {
        ::testing::ScopedTrace trace(at.file_name(), int(at.line()), "ExpectOneFrame");
        EXPECT_EQ(sent, kFrame);
        EXPECT_EQ(lPgReady, rt::Value(true));
    }
    bool Exists(PgOid oid) {
        // Counts rows in the server's catalog directly, without going through the functions under
        // test.
        return Scalar("select count(*) from pg_largeobject_metadata where oid=" +
                      std::to_string(oid)) == "1";
    }
    // An oid that names no object.
    PgOid Missing() {
        // The object is created and then deleted, so the oid was valid a moment ago but now names
        // nothing.
        PgOid oid = relata::PGBLOBNEW(conn);
        EXPECT_TRUE(relata::PGBLOBDELETE(conn, oid));
        return oid;
    }

    std::vector<std::string> sent;
};

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

}  // namespace

TEST_F(LargeObjectTest, NewWriteReadEmptyDelete) {
    Fresh();
    // The frame appears in conn's observer, which shows that nullptr resolves to the fixture's
    // connection.
    PgOid oid = relata::PGBLOBNEW(nullptr);  // the default connection
    ASSERT_GT(oid, 0u);
    ExpectOneFrame();
    EXPECT_TRUE(Exists(oid));

    Fresh();
    // A new object reads as empty, and the read still runs inside a frame.
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid), "");
    ExpectOneFrame();

    const std::string bytes = AllBytes();
    Fresh();
    EXPECT_TRUE(relata::PGBLOBWRITE(nullptr, oid, bytes));
    ExpectOneFrame();
    EXPECT_EQ(relata::PGBLOBREAD(nullptr, oid), bytes);

    // An empty write changes nothing.
    Fresh();
    // An empty write returns false, yet lPgReady ends true and the content is unchanged.
    EXPECT_FALSE(relata::PGBLOBWRITE(conn, oid, ""));
    EXPECT_EQ(lPgReady, rt::Value(true));
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid), bytes);

    // Writing starts at the first byte and keeps the rest.
    ASSERT_TRUE(relata::PGBLOBWRITE(conn, oid, "abcdefgh"));
    // "12\0" and "45" are separate literals so that the zero byte cannot merge with 4 into one
    // octal escape. Writing "12\0" + "45" over "abcdefgh" from offset 0 leaves "12\0" + "45fgh".
    // The ninth byte is still byte 8 of AllBytes, since the object keeps its 256 bytes.
    ASSERT_TRUE(relata::PGBLOBWRITE(conn, oid,
                                    std::string("12\0"
                                                "45",
                                                5)));
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid).substr(0, 9), std::string("12\0"
                                                                      "45fgh",
                                                                      8) +
                                                              '\x08');

    // Emptied: two transactions, the same oid, then exactly what is written.
    Fresh();
    EXPECT_TRUE(relata::PGBLOBEMPTY(nullptr, oid));
    // Emptying sends two whole frames, yet the object keeps its oid.
    EXPECT_EQ(sent, (std::vector<std::string>{kFrame[0], kFrame[1], kFrame[0], kFrame[1]}));
    EXPECT_EQ(lPgReady, rt::Value(true));
    EXPECT_TRUE(Exists(oid));
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid), "");
    ASSERT_TRUE(relata::PGBLOBWRITE(conn, oid, "12345"));
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid), "12345");

    Fresh();
    EXPECT_TRUE(relata::PGBLOBDELETE(nullptr, oid));
    ExpectOneFrame();
    EXPECT_FALSE(Exists(oid));
    // No message box was shown for any of these operations.
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(LargeObjectTest, MissingObjectFailsInsideItsFrame) {
    const PgOid oid = Missing();
    Fresh();
    EXPECT_FALSE(relata::PGBLOBDELETE(conn, oid));
    ExpectOneFrame();

    Fresh();
    // Emptying a missing object fails without leaving a new object under that oid.
    EXPECT_FALSE(relata::PGBLOBEMPTY(conn, oid));
    ExpectOneFrame();  // only the removal's frame
    EXPECT_FALSE(Exists(oid));

    Fresh();
    // A write to a missing oid does not create the object.
    EXPECT_FALSE(relata::PGBLOBWRITE(conn, oid, "abc"));
    ExpectOneFrame();
    EXPECT_FALSE(Exists(oid));

    Fresh();
    EXPECT_EQ(relata::PGBLOBREAD(conn, oid), "");
    ExpectOneFrame();

    // The failed transactions were ended: the connection works on.
    EXPECT_EQ(relata::PGGET(conn, "select 1").Int(), 1);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(LargeObjectTest, MethodsInsideOwnTransaction) {
    // The Lo* methods work only inside a transaction, which the test begins itself here.
    ASSERT_TRUE(conn->Exec("begin"));
    PgOid oid = conn->LoCreat();
    ASSERT_GT(oid, 0u);
    // LoOpen returns a list in which element 1 is the status (1 when opened) and element 2 is the
    // descriptor.
    rt::Value open = conn->LoOpen(oid);
    ASSERT_EQ(open[1].Int(), 1);
    int fd = static_cast<int>(open[2].Int());
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(conn->LoWrite(fd, "hello world"));
    EXPECT_FALSE(conn->LoWrite(fd, ""));
    // After 11 bytes are written the position is 11. Seeking with whence 0 goes to 6 from the
    // start, and whence 2 goes to 11 from the end.
    EXPECT_EQ(conn->LoTell(fd), 11);
    EXPECT_EQ(conn->LoSeek(fd, 6, 0), 6);
    EXPECT_EQ(conn->LoSeek(fd, 0, 2), 11);
    // LoRead returns the whole content even though the position is at the end.
    EXPECT_EQ(conn->LoRead(fd), "hello world");
    // Truncating to 5 bytes returns 0, and only "hello" remains.
    EXPECT_EQ(conn->LoTruncate(fd, 5), 0);
    EXPECT_EQ(conn->LoRead(fd), "hello");
    EXPECT_EQ(conn->LoClose(fd), 0);

    const auto dir = std::filesystem::temp_directory_path();
    // The temporary file names include the database name, so runs on different databases do not
    // overwrite each other's files.
    const std::string out = (dir / ("lo_out_" + DbName())).string();
    const std::string in = (dir / ("lo_in_" + DbName())).string();
    EXPECT_EQ(conn->LoExport(oid, out), 1);
    std::ifstream exported(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(exported), {}), "hello");
    {
        std::ofstream f(in, std::ios::binary);
        f << AllBytes();
    }
    PgOid imported = conn->LoImport(in);
    ASSERT_GT(imported, 0u);
    rt::Value second = conn->LoOpen(imported);
    ASSERT_EQ(second[1].Int(), 1);
    // The imported file holds all 256 byte values, and it reads back unchanged.
    EXPECT_EQ(conn->LoRead(static_cast<int>(second[2].Int())), AllBytes());
    EXPECT_EQ(conn->LoUnLink(oid), 1);
    ASSERT_TRUE(conn->Exec("commit"));
    std::remove(out.c_str());
    std::remove(in.c_str());

    // A missing object does not open: status 0, descriptor -1; a taken oid is not created.
    ASSERT_TRUE(conn->Exec("begin"));
    rt::Value none = conn->LoOpen(oid);
    EXPECT_EQ(none[1].Int(), 0);
    EXPECT_EQ(none[2].Int(), -1);
    conn->Exec("rollback");
    ASSERT_TRUE(conn->Exec("begin"));
    // LoCreate with an oid that is already taken returns 0 instead of creating an object.
    EXPECT_EQ(conn->LoCreate(imported), 0u);
    conn->Exec("rollback");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(LargeObjectTest, WithoutConnection) {
    // A connection object that never connected makes every operation fail, yet PGBLOBNEW still
    // sets lPgReady to true.
    auto idle = relata::TRelata::New();
    lPgReady = false;
    EXPECT_EQ(relata::PGBLOBNEW(idle), 0u);
    EXPECT_EQ(lPgReady, rt::Value(true));
    EXPECT_FALSE(relata::PGBLOBWRITE(idle, 1, "x"));
    EXPECT_EQ(relata::PGBLOBREAD(idle, 1), "");
    rt::Value open = idle->LoOpen(1);
    EXPECT_EQ(open[1].Int(), 0);
    // Dropping the default connection means that nullptr has no connection to resolve to.
    oPg.reset();
    EXPECT_EQ(relata::PGBLOBNEW(nullptr), 0u);
    EXPECT_FALSE(relata::PGBLOBEMPTY(nullptr, 1));
}

TEST_F(LargeObjectTest, WriteWhoseCommitFailsIsNoSuccess) {
    const PgOid oid = relata::PGBLOBNEW(conn);
    ASSERT_GT(oid, 0u);
    ASSERT_TRUE(relata::PGBLOBWRITE(conn, oid, "staro"));
    // The server process ends just before the commit: nothing of the write is stored.
    const std::string pid = std::to_string(conn->BackendPID());
    // When the commit is seen, the observer terminates conn's server process and spins until
    // pg_stat_activity no longer lists it, so the commit goes to a dead connection.
    conn->SetObserver([&](const std::string& sql) {
        sent.push_back(sql);
        if (sql != "COMMIT TRANSACTION;") return;
        Exec("select pg_terminate_backend(" + pid + ")");
        while (Scalar("select count(*) from pg_stat_activity where pid = " + pid) != "0") {
        }
    });
    Fresh();
    boxes.Clear();
    EXPECT_FALSE(relata::PGBLOBWRITE(conn, oid, "novo!"));
    ExpectOneFrame();
    EXPECT_EQ(boxes.Messages().size(), 1u);  // the commit's failure, shown by the connection
    // The stored bytes are read as text to show that the earlier content survived the failed
    // write.
    EXPECT_EQ(Scalar("select convert_from(lo_get(" + std::to_string(oid) + "), 'UTF8')"), "staro");
}
