#pragma once
// Controls over real query results: a connection to the test's own database, prepared as
// the program prepares its own (search path, date style, type table), installed as oPg;
// message boxes recorded; the registry in a temporary file.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/registry/registry.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"

class GridDbTest : public vt::DbTest {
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
        ASSERT_TRUE(regDir.isValid());
        platform::registry::SetRegistryFile(regDir.filePath("registry.ini").toStdString());
        boxes.Clear();
    }
    void TearDown() override {
        platform::registry::SetRegistryFile("");
        oPg.reset();
        if (conn) conn->DisConnect();
        conn.reset();
        vt::DbTest::TearDown();
    }
    std::shared_ptr<relata::TResult> Use(const std::string& sql) {
        auto res = relata::PGUSE(conn, sql);
        EXPECT_TRUE(res) << sql;
        return res;
    }

    std::shared_ptr<relata::TRelata> conn;
    vt::MessageRecorder boxes;
    QTemporaryDir regDir;
};
