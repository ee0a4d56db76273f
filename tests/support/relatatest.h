#pragma once
// A TRelata connected to the test's own database, prepared the way the program prepares
// its connection (search path, date style, type table) and installed as oPg.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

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

namespace vt {

// A new TRelata connected to connInfo with the program's session (search path, date style,
// type table); nullptr after a recorded test failure.
std::shared_ptr<relata::TRelata> OpenRelata(const std::string& connInfo);

class RelataTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a query on the test connection and hands out its result.
    std::shared_ptr<relata::TResult> Use(const std::string& sql);

    std::shared_ptr<relata::TRelata> conn;
    MessageRecorder boxes;
};

}  // namespace vt
