// Statement builders: exact texts, the write gate over the table list, oids of new rows.

#include <functional>
#include <string>
#include <vector>

#include "relata/pgbuild.h"
#include "tests/relata/relata_fixture.h"

using rt::Value;

namespace {

// Creates two tables whose oid column is filled from row_oid_seq and lists three names in
// conn->Tables, the list that the write gate checks. It also records every statement the
// connection sends.
class PgBuildTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "create table public.vido_stav (oid oid not null default "
            "nextval('public.row_oid_seq')::oid unique, kid char(3), dokid int4)");
        Exec(
            "create table public.t (oid oid not null default nextval('public.row_oid_seq')::oid"
            " unique, naziv text not null default '', cena numeric(12,2))");
        conn->Tables.Push(Value::List({"public", "vido_stav"}));
        conn->Tables.Push(Value::List({"public", "t"}));
        // artikli is listed here but created only in GateRefusesUnlistedNames.
        conn->Tables.Push(Value::List({"public", "artikli"}));
        conn->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        if (conn) conn->SetObserver(nullptr);
        RelataTest::TearDown();
    }

    std::vector<std::string> sent;
};

}  // namespace

TEST_F(PgBuildTest, AppendSendsTheTextAndReturnsTheNewRowsOid) {
    long long oid = relata::PGAPPEND(nullptr, "vido_stav", Value::List({"kid", "dokid"}),
                                     Value::List({"001", Value()}));
    const std::string insert =
        "insert into vido_stav (kid,dokid)\r\nvalues ('001',NULL) returning oid;";
    ASSERT_EQ(sent, std::vector<std::string>{insert});
    ASSERT_GT(oid, 0);
    auto rows = Rows("select kid, dokid is null from vido_stav where oid=" + std::to_string(oid));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"001", "t"}}));
    // A second row gets its own oid; extra values are ignored.
    long long second =
        relata::PGAPPEND(conn, "vido_stav", Value::List({"kid"}), Value::List({"002", "unused"}));
    EXPECT_GT(second, 0);
    EXPECT_NE(second, oid);
    EXPECT_EQ(sent.back(), "insert into vido_stav (kid)\r\nvalues ('002') returning oid;");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PgBuildTest, UpdateAndDeleteTexts) {
    EXPECT_TRUE(
        relata::PGUPDATE(conn, "t", 512, Value::List({"naziv", "cena"}), Value::List({"x", 1.5})));
    EXPECT_TRUE(relata::PGDELETE(nullptr, "t", 512));  // no such row: no error
    EXPECT_EQ(sent,
              (std::vector<std::string>{"update t set naziv = 'x',cena = 1.5\r\nwhere oid=512;",
                                        "delete from t where oid=512;"}));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PgBuildTest, UpdateAndDeleteAddressOneRow) {
    long long a =
        relata::PGAPPEND(conn, "t", Value::List({"naziv", "cena"}), Value::List({"a", 1}));
    long long b =
        relata::PGAPPEND(conn, "t", Value::List({"naziv", "cena"}), Value::List({"b", 2}));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Fewer values than names: the missing one is NULL.
    EXPECT_TRUE(relata::PGUPDATE(conn, "t", Value(b), Value::List({"naziv", "cena"}),
                                 Value::List({"it's"})));
    // cena is numeric(12,2), so the stored 1 reads back as 1.00.
    EXPECT_EQ(Rows("select naziv, coalesce(cena::text, 'null') from t order by oid"),
              (std::vector<std::vector<std::string>>{{"a", "1.00"}, {"it's", "null"}}));
    EXPECT_TRUE(relata::PGDELETE(conn, "t", a));
    EXPECT_EQ(Scalar("select string_agg(naziv, ',') from t"), "it's");
}

TEST_F(PgBuildTest, GateRefusesUnlistedNames) {
    // Two tables whose names differ only in case; the database's own articles make way.
    Exec("drop table if exists public.artikli cascade");
    Exec(
        "create table public.\"Artikli\" (oid oid default nextval('public.row_oid_seq')::oid,"
        " naziv text)");
    Exec(
        "create table public.artikli (oid oid default nextval('public.row_oid_seq')::oid,"
        " naziv text)");
    const Value f = Value::List({"naziv"}), v = Value::List({"x"});
    // The gate compares names exactly, so "Artikli" is refused even though a table with that name
    // exists. Each refusal shows one box titled Greska naming the operation and the table, and
    // sends nothing.
    EXPECT_EQ(relata::PGAPPEND(conn, "Artikli", f, v), 0);
    EXPECT_FALSE(relata::PGUPDATE(conn, "Artikli", 1, f, v));
    EXPECT_FALSE(relata::PGDELETE(conn, "Artikli", 1));
    EXPECT_EQ(relata::PGAPPEND(conn, "artikli ", f, v), 0);  // no trimming
    // The trailing-space name makes the fourth box. Only the first three are checked in detail.
    ASSERT_EQ(boxes.Messages().size(), 4u);
    const char* ops[] = {"Append", "Update", "Delete"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.Messages()[i].title, "Greska");
        EXPECT_EQ(boxes.Messages()[i].text,
                  std::string("Operacija.") + ops[i] + "\r\nTabela 'Artikli' nepostoji.");
    }
    EXPECT_TRUE(sent.empty());

    // Listed exactly, or qualified with a schema: written.
    EXPECT_GT(relata::PGAPPEND(conn, "artikli", f, v), 0);
    conn->Tables.Arr()->clear();
    // With the list emptied, a schema-qualified name still passes the gate.
    EXPECT_GT(relata::PGAPPEND(conn, "public.artikli", f, v), 0);
    EXPECT_EQ(sent.size(), 2u);

    // An empty list refuses every unqualified name.
    sent.clear();
    boxes.Clear();
    EXPECT_EQ(relata::PGAPPEND(conn, "artikli", f, v), 0);
    EXPECT_FALSE(relata::PGUPDATE(conn, "vido_stav", 1, f, v));
    EXPECT_FALSE(relata::PGDELETE(conn, "t", 1));
    EXPECT_EQ(boxes.Messages().size(), 3u);
    EXPECT_TRUE(sent.empty());
    // Only the two appends the gate accepted stored rows.
    EXPECT_EQ(Scalar("select count(*) from public.artikli"), "2");
}

// Each case passes the gate and sends its built text exactly once. The server rejects it, which
// yields one box titled Result:7 and a failure result.
TEST_F(PgBuildTest, ServerRejectionGivesOneBox) {
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when the builder reported success
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"unknown column",
         [&] { return relata::PGAPPEND(conn, "t", Value::List({"nema"}), Value::List({1})) != 0; },
         "insert into t (nema)\r\nvalues (1) returning oid;"},
        {"type mismatch",
         [&] {
             return relata::PGAPPEND(conn, "t", Value::List({"cena"}), Value::List({"abc"})) != 0;
         },
         "insert into t (cena)\r\nvalues ('abc') returning oid;"},
        {"constraint",
         [&] {
             Value nil;
             return relata::PGAPPEND(conn, "t", Value::List({"naziv"}), Value::List({nil})) != 0;
         },
         "insert into t (naziv)\r\nvalues (NULL) returning oid;"},
        {"no columns, insert",
         [&] { return relata::PGAPPEND(conn, "t", Value::NewArray(), Value::NewArray()) != 0; },
         "insert into t ()\r\nvalues () returning oid;"},
        {"no columns, update",
         [&] { return relata::PGUPDATE(conn, "t", 5, Value::NewArray(), Value::NewArray()); },
         "update t set where oid=5;"},
        {"bad update",
         [&] { return relata::PGUPDATE(conn, "t", 5, Value::List({"nema"}), Value::List({1})); },
         "update t set nema = 1\r\nwhere oid=5;"},
    };
    for (const Case& c : cases) {
        sent.clear();
        boxes.Clear();
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(sent, std::vector<std::string>{c.sql}) << c.what;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.what;
        EXPECT_EQ(boxes.Messages()[0].title, "Result:7") << c.what;
    }
    // None of the rejected statements left a row.
    EXPECT_EQ(Scalar("select count(*) from t"), "0");
}

TEST_F(PgBuildTest, NoConnectionAtAll) {
    // Without a default connection, nullptr resolves to nothing, so every builder fails and
    // nothing is sent.
    oPg.reset();
    EXPECT_EQ(relata::PGAPPEND(nullptr, "t", Value::List({"naziv"}), Value::List({"x"})), 0);
    EXPECT_FALSE(relata::PGUPDATE(nullptr, "t", 1, Value::List({"naziv"}), Value::List({"x"})));
    EXPECT_FALSE(relata::PGDELETE(nullptr, "t", 1));
    EXPECT_TRUE(sent.empty());
}
