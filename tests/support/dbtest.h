#pragma once
// Gives each test its own database, made from the template the test script loads db/ into,
// on the throwaway cluster reached through PGHOST/PGPORT/PGUSER.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace vt {

// Connection text for a database of the test cluster, made the way the program makes its
// own: the settings' connection text (vido::Settings::ConnInfo) with the database name set,
// host, port and user from the libpq environment. It names no client encoding, as the
// program's does not: the library must make the connection speak UTF-8 itself.
std::string ConnInfo(const std::string& dbname);
// Name of the template database ($VIDO_TEMPLATE_DB, default "vido_template").
std::string TemplateDb();
// A database of its own from the template, for programs that are not tests (benchmarks):
// its name, or "" when the cluster cannot make one. DropDatabase removes it again.
std::string CreateDatabase(const std::string& prefix);
void DropDatabase(const std::string& name);
// Runs statements on a connection of their own to the database (as the cluster's
// administrator); false, with the server's message on stderr, when they fail.
bool RunSql(const std::string& db, const std::string& sql);
// The text of a schema file of the source tree ("65_fiscal_recorded.sql"), as an upgrade loads
// it; "" when it cannot be read.
std::string SchemaFile(const std::string& name);
// The text of a file of the source tree ("db/create_database.sql"); "" when it cannot be read.
std::string SourceFile(const std::string& path);

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the test's database under that name, by default from the template; false when
    // the cluster cannot. A test of another schema makes its own.
    virtual bool MakeDatabase(const std::string& name);

    const std::string& DbName() const { return db_; }
    std::string ConnInfo() const { return vt::ConnInfo(db_); }
    // A plain libpq connection to the test's database, an independent UTF-8 client such as
    // psql (opened on first use; the program's session: search path and date style).
    PGconn* Conn();
    // Runs a statement and fails the test on an error.
    void Exec(const std::string& sql);
    // First cell of the first row ("" for NULL or no row); fails the test on an error.
    std::string Scalar(const std::string& sql);
    // Every row, each as its cells' texts.
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // Loads a file of db/demo (by $VIDO_SOURCE_DIR) twice, as a second `scripts/demo` run
    // would; fails the test when the file is missing or empty.
    void LoadDemoTwice(const std::string& file) { LoadTwice("demo", file); }
    // The same with a file of db/schema, as an upgrade loads it, and then again.
    void LoadSchemaTwice(const std::string& file) { LoadTwice("schema", file); }

private:
    void LoadTwice(const std::string& folder, const std::string& file);

    std::string db_;
    PGconn* conn_ = nullptr;
};

}  // namespace vt
