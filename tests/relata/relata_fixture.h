#pragma once
// A TRelata connected to the test's own database, prepared the way the program prepares
// its connection (search path, date style, type table) and installed as oPg.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"

namespace rt {
// Readable failures: kind letter and text.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.Kind() << ":" << v.ToText(); }
}  // namespace rt

class RelataTest : public vt::DbTest {
protected:
    void SetUp() override {
        vt::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conn = relata::TRelata::New();
        ASSERT_TRUE(conn->Connect(ConnInfo())) << conn->ErrorMessage();
        ASSERT_TRUE(conn->Exec("set search_path to public, root, funkcije;"));
        ASSERT_TRUE(conn->Exec("set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(conn));
        oPg = conn;
        boxes.Clear();
    }
    void TearDown() override {
        oPg.reset();
        if (conn) conn->DisConnect();
        conn.reset();
        vt::DbTest::TearDown();
    }

    // Runs a query on the test connection and hands out its result.
    std::shared_ptr<relata::TResult> Use(const std::string& sql) {
        auto res = relata::PGUSE(conn, sql);
        EXPECT_TRUE(res) << sql;
        return res;
    }

    std::shared_ptr<relata::TRelata> conn;
    vt::MessageRecorder boxes;
};
