#pragma once
// Gives each test its own database, made from the template the test script loads db/ into,
// on the throwaway cluster reached through PGHOST/PGPORT/PGUSER.

#include <libpq-fe.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {

// Connection text for a database of the test cluster (host, port and user from the
// environment; client encoding UTF8).
std::string ConnInfo(const std::string& dbname);
// Name of the template database ($VIDO_TEMPLATE_DB, default "vido_template").
std::string TemplateDb();

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& DbName() const { return db_; }
    std::string ConnInfo() const { return vt::ConnInfo(db_); }
    // A libpq connection to the test's database (opened on first use, client encoding UTF8,
    // the program's session: search path and date style).
    PGconn* Conn();
    // Runs a statement and fails the test on an error.
    void Exec(const std::string& sql);
    // First cell of the first row ("" for NULL or no row); fails the test on an error.
    std::string Scalar(const std::string& sql);
    // Every row, each as its cells' texts.
    std::vector<std::vector<std::string>> Rows(const std::string& sql);

private:
    std::string db_;
    PGconn* conn_ = nullptr;
};

}  // namespace vt
