/*
 * Runs PGUSE, PGEXEC, PGGET, PGTYPES and PGCLOSE against the fixture's live connection. A null
 * connection argument stands for the default connection, oPg, and nothing runs once that is gone.
 * A statement can be text or an object that supplies its SQL. PGGET shapes its result by the
 * number of rows and the column type, and failures show up as message boxes. PGTYPES fills the
 * connection's type table, and only results opened after that table is loaded get typed values
 * instead of plain text.
 */
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "tests/relata/relata_fixture.h"

using relata::PGCLOSE;
using relata::PGEXEC;
using relata::PGGET;
using relata::PGTYPES;
using relata::PGUSE;
using rt::Value;

namespace {

// Stands in for the program's SQL template.
class FakeQuery : public relata::SqlSource {
public:
    // Returns its stored SQL through SqlText and keeps whatever oid it is given.
    explicit FakeQuery(std::string sql) : sql_(std::move(sql)) {}
    std::string ClassName() const override { return "TQuery"; }
    std::string SqlText() override { return sql_; }
    void SetOid(long long oid) override { oid_ = oid; }
    long long GetOid() const override { return oid_; }

private:
    std::string sql_;
    long long oid_ = 0;
};

// Any other object whose Result member is the statement text.
class ResultHolder : public rt::Object {
public:
    std::string ClassName() const override { return "TOther"; }
    // Answers only the "Result" member, with a statement text; every other name gives nil.
    rt::Value GetNoIVar(std::string_view name) override {
        return name == "Result" ? Value("select 'holder'") : Value();
    }
};

}  // namespace

// DbName and the 15 entries in conn->Types show that the null connection reached the fixture's
// connection.
TEST_F(RelataTest, NullConnectionMeansDefault) {
    auto res = PGUSE(nullptr, "select current_database() as db");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->Get("db"), Value(DbName()));
    PGCLOSE(res);
    EXPECT_TRUE(PGEXEC(nullptr, "select 1"));
    EXPECT_EQ(PGGET(nullptr, "select 5::int4").Int(), 5);
    EXPECT_TRUE(PGTYPES(nullptr));
    EXPECT_EQ(conn->Types.Size(), 15u);

    // Once oPg is gone, null-connection calls return false or nil instead of running.
    oPg.reset();  // no default connection: no crash, nothing runs
    EXPECT_FALSE(PGUSE(nullptr, "select 1"));
    EXPECT_FALSE(PGEXEC(nullptr, "select 1"));
    EXPECT_TRUE(PGGET(nullptr, "select 1").IsNil());
}

TEST_F(RelataTest, StatementObjectsGiveTheirText) {
    Value query(std::make_shared<FakeQuery>("select 'query'::text"));
    Value holder(std::make_shared<ResultHolder>());
    // PGGET takes the text from SqlText for the query object and from the Result member for the
    // holder.
    EXPECT_EQ(PGGET(conn, query), Value("query"));
    EXPECT_EQ(PGGET(conn, holder), Value("holder"));
    auto res = PGUSE(conn, query);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->Get(1), Value("query"));
    PGCLOSE(res);
    EXPECT_TRUE(PGEXEC(conn, query));
    // PGEXEC keeps its result on the connection, where Get(1) reads the first column.
    EXPECT_EQ(conn->Result->Get(1), Value("query"));
}

// One row gives a scalar of the column's type, taken from the first column only. Several rows give
// a 1-based array of first-column values. No rows give that type's empty value: 0, an empty date,
// false or "", and nil for timestamp and varchar. The timestamp's fraction does not appear in its
// text form, and char(3) keeps its padding, "ab ".
TEST_F(RelataTest, PgGetByRowsAndType) {
    struct Case {
        const char* type;
        const char* literal;
        Value one;
        Value none;
    };
    const Case cases[] = {
        {"int4", "7", 7, 0},
        {"numeric(8,2)", "1.25", Value::Num(1.25, 2), 0},
        {"float8", "0.5", 0.5, 0},
        {"date", "'01.02.2024'", rt::Date::FromYmd(2024, 2, 1), rt::Date()},
        {"bool", "true", true, false},
        {"char(3)", "'ab'", "ab ", ""},
        {"text", "'tekst'", "tekst", ""},
        {"time", "'10:11:12'", "10:11:12", ""},
        {"timestamp", "'01.02.2024 10:11:12.5'", "01.02.2024 10:11:12", Value()},
        {"varchar", "'vc'", "vc", Value()},
    };
    for (const Case& c : cases) {
        const std::string value = std::string(c.literal) + "::" + c.type;
        // The second column is there to show that it is ignored.
        Value one = PGGET(conn, "select " + value + ", 'second column'");
        EXPECT_EQ(one.Kind(), c.one.Kind()) << c.type;
        EXPECT_EQ(one.ToText(), c.one.ToText()) << c.type;

        Value three = PGGET(conn, "select " + value + " from generate_series(1, 3)");
        ASSERT_EQ(three.Kind(), 'A') << c.type;
        ASSERT_EQ(three.Size(), 3u) << c.type;
        for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(three[i].ToText(), c.one.ToText());

        Value none = PGGET(conn, "select " + value + " where false");
        EXPECT_EQ(none.Kind(), c.none.Kind()) << c.type;
        EXPECT_EQ(none.ToText(), c.none.ToText()) << c.type;
    }
    Value ordered = PGGET(conn, "select n from generate_series(1, 3) n");
    // Values 1, 2, 3 in row order give 1*100 + 2*10 + 3 = 123.
    EXPECT_EQ(ordered[1].Int() * 100 + ordered[2].Int() * 10 + ordered[3].Int(), 123);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(RelataTest, PgGetAndPgExecFailures) {
    // An unknown column gives nil and exactly one box titled "Result:7".
    EXPECT_TRUE(PGGET(conn, "select nema_kolone").IsNil());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Result:7");

    boxes.Clear();
    EXPECT_FALSE(PGEXEC(conn, "insert into nema_tabele values (1)"));
    EXPECT_EQ(boxes.Messages().size(), 1u);
    boxes.Clear();
    // A false third argument suppresses the box while still returning false.
    EXPECT_FALSE(PGEXEC(conn, "insert into nema_tabele values (1)", false));
    EXPECT_TRUE(boxes.Messages().empty());

    // PGEXEC leaves its result with the connection.
    Exec("create table h3_q (n int4)");
    ASSERT_TRUE(PGEXEC(conn, "insert into h3_q select generate_series(1, 4)"));
    ASSERT_TRUE(conn->Result);
    // CmdTuples reports the affected row count as text.
    EXPECT_EQ(conn->Result->CmdTuples(), "4");

    // Closing a null result, and closing the same result twice, are expected to return without
    // failing.
    PGCLOSE(nullptr);
    auto res = PGUSE(conn, "select 1");
    PGCLOSE(res);
    PGCLOSE(res);
}

// Each entry is [element type id, array type name]. The ids rise strictly because the load query
// orders by id, and each name begins with '_'.
TEST_F(RelataTest, TypeTable) {
    ASSERT_EQ(conn->Types.Size(), 15u);
    double last = 0;
    for (std::size_t i = 1; i <= conn->Types.Size(); ++i) {
        Value entry = conn->Types[i];
        ASSERT_EQ(entry[1].Kind(), 'N');
        EXPECT_GT(entry[1].Double(), last);
        last = entry[1].Double();
        EXPECT_EQ(entry[2].Text().front(), '_');
    }
    // int4 (oid 23) maps to its array type's name.
    bool found = false;
    for (std::size_t i = 1; i <= conn->Types.Size(); ++i)
        if (conn->Types[i][1].Int() == 23) found = conn->Types[i][2] == Value("_int4");
    EXPECT_TRUE(found);

    // Loaded again: cleared first, not doubled; an array held elsewhere sees it.
    Value held = conn->Types;
    std::vector<std::string> sent;
    // The observer records every statement sent; the reload must send exactly this one, with \r\n
    // line ends.
    conn->SetObserver([&sent](const std::string& sql) { sent.push_back(sql); });
    EXPECT_TRUE(PGTYPES(conn));
    conn->SetObserver(nullptr);
    EXPECT_EQ(conn->Types.Size(), 15u);
    EXPECT_EQ(held.Size(), 15u);
    EXPECT_EQ(sent, std::vector<std::string>{
                        "select typelem::integer as id, typname::text as naziv\r\n"
                        "from pg_type\r\n"
                        "where typname in ('_numeric','_int2','_int4','_int8','_float4',"
                        "'_float8','_oid','_date','_bool','_bpchar','_char','_text','_name',"
                        "'_time','_timestamp')\r\n"
                        "order by id;\r\n"});

    // Results made before the table keep plain text.
    auto plain = relata::TRelata::New();
    ASSERT_TRUE(plain->Connect(ConnInfo()));
    auto before = PGUSE(plain, "select 1::int4 as n");
    ASSERT_TRUE(PGTYPES(plain));
    auto after = PGUSE(plain, "select 1::int4 as n");
    EXPECT_EQ(before->Get("n"), Value("1"));
    EXPECT_EQ(after->Get("n").Kind(), 'N');
    PGCLOSE(before);
    PGCLOSE(after);
    plain->DisConnect();

    // Nothing to load from: the box, false.
    boxes.Clear();
    // An unconnected TRelata makes PGTYPES fail with two boxes: the failed Exec first, then the
    // load warning.
    auto none = relata::TRelata::New();
    EXPECT_FALSE(PGTYPES(none));
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title, "Exec");
    EXPECT_EQ(boxes.Messages()[1].title, "Paznja");
    EXPECT_EQ(boxes.Messages()[1].text, "Ucitavanje tipova nije uspelo !");
}
