/*
 * Opens a TRelata with the program's session settings; RelataTest does so on the test's database
 * in SetUp and installs it as oPg.
 */
#include "tests/support/relatatest.h"

namespace vt {

std::shared_ptr<relata::TRelata> OpenRelata(const std::string& connInfo) {
    auto conn = relata::TRelata::New();
    if (!conn->Connect(connInfo)) {
        ADD_FAILURE() << "connect: " << conn->ErrorMessage();
        return nullptr;
    }
    for (const char* sql :
         {"set search_path to public, root, funkcije;", "set datestyle to sql, dmy;"}) {
        if (!conn->ExecSession(sql)) {
            ADD_FAILURE() << sql << " " << conn->ErrorMessage();
            // Disconnects so a half-prepared connection is not left open.
            conn->DisConnect();
            return nullptr;
        }
    }
    if (!relata::PGTYPES(conn)) {
        ADD_FAILURE() << "PGTYPES failed";
        conn->DisConnect();
        return nullptr;
    }
    return conn;
}

void RelataTest::SetUp() {
    DbTest::SetUp();
    // A skipped test, or a failed base setup, leaves conn empty.
    if (IsSkipped() || HasFatalFailure()) return;
    conn = OpenRelata(ConnInfo());
    ASSERT_TRUE(conn);
    oPg = conn;
    boxes.Clear();
}

void RelataTest::TearDown() {
    // oPg is released before the disconnect, so the global does not keep the connection past the
    // test.
    oPg.reset();
    if (conn) conn->DisConnect();
    conn.reset();
    DbTest::TearDown();
}

std::shared_ptr<relata::TResult> RelataTest::Use(const std::string& sql) {
    auto res = relata::PGUSE(conn, sql);
    EXPECT_TRUE(res) << sql;
    return res;
}

}  // namespace vt
