/*
 * Tests TQuery, a template whose "$NAME" and "@NAME" placeholders are filled from a list of named
 * parameters when Result is read, and whose "#OID" mark becomes an oid condition. "$" writes each
 * value as an SQL literal through ConvertData. "@" writes its plain text, with quotes doubled for
 * ordinary text and Sql-tagged text left as it is. The parameter list is the object's own data, so
 * edits made through GetData show in the next Result. Tests without a fixture check the text
 * produced, while the TQueryDb tests run it on a server, also through the relata library reading
 * the template's Result.
 */
#include "vido/data/tquery.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "relata/pgquery.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/relatatest.h"
#include "vido/data/ttype.h"

namespace {

using rt::Value;
using vido::TQuery;

// A default-built query has an empty Query, and its data list already holds one pair. Result with
// no placeholders returns the text unchanged.
TEST(TQuery, NewTemplateAndPlainText) {
    TQuery q;
    EXPECT_EQ(q.Result(), "");
    EXPECT_EQ(q.GetNoIVar("result").Text(), "");
    q.Query = "select 1;";
    EXPECT_EQ(q.Result(), "select 1;");
    ASSERT_EQ(q.GetData().Size(), 1u);  // only {"OID", 0}
    // Data pairs are 1-based lists of name then value, and the name is stored in upper case.
    EXPECT_EQ(q.GetData()[1][1].Text(), "OID");
    EXPECT_EQ(q.GetData()[1][2].Int(), 0);
}

TEST(TQuery, RowCondition) {
    TQuery q;
    // "$KID" is quoted because its value is text. "#OID" becomes "and oid=N" while the oid is
    // non-zero and nothing otherwise.
    q.Query = "select * from (select *, oid from vido_stav where kid=$KID #OID) s";
    q.SetNoIVar("kid", "001");
    EXPECT_EQ(q.Result(), "select * from (select *, oid from vido_stav where kid='001' ) s");
    q.SetOid(512);
    EXPECT_EQ(q.GetOid(), 512);
    EXPECT_EQ(q.Result(),
              "select * from (select *, oid from vido_stav where kid='001' and oid=512) s");
    // Setting the oid back to 0 drops the condition and leaves the space that stood before the
    // mark.
    q.SetOid(0);
    EXPECT_EQ(q.Result(), "select * from (select *, oid from vido_stav where kid='001' ) s");
    // Only a number selects a row: a text never reaches the statement unquoted.
    q.SetNoIVar("OID", "1 or true");
    EXPECT_EQ(q.GetOid(), 0);
    EXPECT_EQ(q.Result(), "select * from (select *, oid from vido_stav where kid='001' ) s");
}

// One filling case: the template, the parameters set in order, and the exact Result expected. name
// also becomes the generated test name.
struct FillCase {
    const char* name;
    const char* query;
    std::vector<std::pair<const char*, Value>> params;  // assigned in this order
    const char* expected;
};

class Filling : public ::testing::TestWithParam<FillCase> {};

TEST_P(Filling, GivesTheStatement) {
    const FillCase& c = GetParam();
    TQuery q;
    q.Query = c.query;
    // Parameters go in one by one through SetNoIVar, so the cases also test how later assignments
    // meet earlier ones.
    for (const auto& [name, value] : c.params) q.SetNoIVar(name, value);
    EXPECT_EQ(q.Result(), c.expected);
}

// A text tagged Sql is written through "@" without quoting or escaping, so the condition becomes
// part of the statement.
const Value kSql = Value::Tagged("naziv ilike 'a%' and cena>0", rt::TextTag::Sql);

// Worked cases. With KID set, "$kid" stays, since only the stored upper-case spelling is filled.
// The same mark right after a name closes it and vanishes, so "$KID$1" gives '7'1. A number with
// two decimals, 12.5, prints as 12.50 through both marks. "@" writes a date as 05.03.2024, true as
// .T. and NIL as NIL. A value once inserted is not scanned again, so "$KID" set as text stays
// '$KID'. The longer of two names sharing a prefix is filled whatever the order of assignment.
INSTANTIATE_TEST_SUITE_P(
    TQuery, Filling,
    ::testing::Values(
        FillCase{"NamesAreUpperCase", "$KID $kid $Kid", {{"kid", "001"}}, "'001' $kid $Kid"},
        FillCase{"ClosingMarkEndsTheName", "$KID$1 @KID@2 $KID", {{"KID", "7"}}, "'7'1 72 '7'"},
        FillCase{
            "UnknownPlaceholderStays", "$NEMA @NEMA #oid $", {{"KID", 1}}, "$NEMA @NEMA #oid $"},
        FillCase{"Numbers", "$A,$B,@B", {{"A", 3}, {"B", Value::Num(12.5, 2)}}, "3,12.50,12.50"},
        FillCase{"PlainTexts",
                 "@D @L @N @E",
                 {{"D", rt::Date::FromYmd(2024, 3, 5)}, {"L", true}, {"N", Value()}, {"E", ""}},
                 "05.03.2024 .T. NIL "},
        // Longest name wins, whatever the order of assignment.
        FillCase{"ShorterNameFirst",
                 "d>=$DATUM and d<=$DATUMOD and $DATUM$OD",
                 {{"DATUM", 1}, {"DATUMOD", 2}},
                 "d>=1 and d<=2 and 1OD"},
        FillCase{"LongerNameFirst",
                 "d>=$DATUM and d<=$DATUMOD",
                 {{"DATUMOD", 2}, {"DATUM", 1}},
                 "d>=1 and d<=2"},
        FillCase{"PrefixedNames",
                 "$DOK.IZNOS/$DOK.IZNOSPDV",
                 {{"DOK.IZNOS", 10}, {"DOK.IZNOSPDV", 2}},
                 "10/2"},
        // Inserted values are never filled again.
        FillCase{"ValueHoldingAPlaceholder",
                 "$A and $KID",
                 {{"A", "$KID"}, {"KID", "001"}},
                 "'$KID' and '001'"},
        FillCase{"PlainValueHoldingAPlaceholder",
                 "where @USLOV",
                 {{"USLOV", Value::Tagged("kid=$KID", rt::TextTag::Sql)}, {"KID", 1}},
                 "where kid=$KID"},
        FillCase{
            "OidMarkInsideAValue", "x=$A #OID", {{"A", "#OID"}, {"OID", 3}}, "x='#OID' and oid=3"},
        // "@" text stays inside the literal the template writes; program-built SQL goes in as is.
        FillCase{"TypedSearchText",
                 "naziv ilike '%@BUFFER%'",
                 {{"BUFFER", "a'; delete from t; --"}},
                 "naziv ilike '%a''; delete from t; --%'"},
        FillCase{"TrustedCondition",
                 "select * from artikli where @USLOV;",
                 {{"USLOV", kSql}},
                 "select * from artikli where naziv ilike 'a%' and cena>0;"}),
    [](const auto& p) { return std::string(p.param.name); });

// One ConvertData case: the value, the ToSql and Trimmed switches set before converting, and the
// text expected.
struct LiteralCase {
    Value value;
    bool toSql, trimmed;
    const char* expected;
};

TEST(TQuery, ConvertData) {
    rt::Date d = rt::Date::FromYmd(2024, 3, 5);
    auto obj = vido::TType::New();
    // With ToSql on, texts become quoted literals with doubled quotes, and a backslash switches to
    // the E'' form with doubled backslashes; with it off the plain text comes back. Trimmed strips
    // outer blanks in both modes. Dates are ISO and quoted for SQL but dd.mm.yyyy otherwise, and
    // an empty date is null. A Blob-tagged text loses its leading marker and only its quotes are
    // doubled. Lists become array[...], and objects or blocks give an empty string.
    const LiteralCase cases[] = {
        {Value(), true, false, "null"},
        {Value(), false, false, "null"},
        {"it's\\x", true, false, "E'it''s\\\\x'"},
        {"it's", true, false, "'it''s'"},
        {"it's\\x", false, false, "it's\\x"},
        {"  ab  ", true, true, "'ab'"},
        {"  ab  ", true, false, "'  ab  '"},
        {"  ab  ", false, true, "ab"},
        {Value::Tagged("*BLOB_DATA*\\x27ab'", rt::TextTag::Blob), true, false, "'\\x27ab''"},
        {Value::Tagged("*BLOB_DATA*\\x00", rt::TextTag::Blob), false, false, "\\x00"},
        // Typed text that merely starts with the marker is ordinary text.
        {"*BLOB_DATA*x'", true, false, "'*BLOB_DATA*x'''"},
        {Value::Num(3, 0), true, false, "3"},
        {Value::Num(-0.25, 2), false, false, "-0.25"},
        {Value(rt::Date()), true, false, "null"},
        {Value(rt::Date()), false, false, "null"},
        {d, true, false, "'2024-03-05'"},
        {d, false, false, "05.03.2024"},
        {true, true, false, "true"},
        {false, false, false, "false"},
        {Value::List({1, "a", true, Value()}), true, false, "array[1,'a',true,null]"},
        {Value::List({d, "a"}), false, false, "array[05.03.2024,a]"},
        {Value::NewArray(), true, false, "array[]"},
        {Value(obj), true, false, ""},
        {Value(rt::Block([](std::span<const Value>) { return Value(); })), true, false, ""},
    };
    // A fresh query for each case keeps one case's switches out of the next.
    for (const LiteralCase& c : cases) {
        TQuery q;
        q.ToSql = c.toSql;
        q.Trimmed = c.trimmed;
        EXPECT_EQ(q.ConvertData(c.value), c.expected) << c.value.ToText();
    }
}

// "Sifra", "SIFRA" and "sifra" name one parameter, so the second SetNoIVar replaces the first
// instead of adding a pair. Append overwrites SIFRA and adds only NAZIV, giving three pairs.
TEST(TQuery, ParametersByName) {
    TQuery q;
    q.Query = "$SIFRA";
    EXPECT_TRUE(q.GetNoIVar("Sifra").IsNil());
    EXPECT_EQ(q.Result(), "$SIFRA");
    EXPECT_EQ(q.GetData().Size(), 1u);  // neither the read nor Result added anything
    q.SetNoIVar("Sifra", "1");
    q.SetNoIVar("SIFRA", "2");
    EXPECT_EQ(q.GetNoIVar("sifra").Text(), "2");
    EXPECT_EQ(q.GetData().Size(), 2u);
    q.Append(Value::List({Value::List({"sifra", "3"}), Value::List({"naziv", "x"})}));
    EXPECT_EQ(q.GetData().Size(), 3u);
    EXPECT_EQ(q.Result(), "'3'");
    EXPECT_EQ(q.GetData()[3][1].Text(), "NAZIV");
}

// SetData replaces the list, but the leading OID pair stays first. The "oid" pair from the new
// data lands second, and GetOid keeps reading the first pair, now 0, so the earlier SetOid(9) is
// gone. "$OID" reads that same first pair.
TEST(TQuery, SetDataKeepsOidFirst) {
    TQuery q;
    q.Query = "where x=1 #OID and o=$OID";
    q.SetOid(9);
    q.SetData(Value::List({Value::List({"oid", 44}), Value::List({"a", 1})}));
    Value data = q.GetData();
    ASSERT_EQ(data.Size(), 3u);
    EXPECT_EQ(data[1][1].Text(), "OID");
    EXPECT_EQ(data[2][1].Text(), "OID");
    EXPECT_EQ(q.GetOid(), 0);  // the first one
    EXPECT_EQ(q.Result(), "where x=1  and o=0");
    // NIL data leaves only the OID pair.
    q.SetData(Value());
    EXPECT_EQ(q.GetData().Size(), 1u);

    // A record's pairs in one step.
    vido::TType rec;
    rec.SetNoIVar("iznos", 100);
    q.Query = "$DOK.IZNOS";
    // GetData with a prefix names each member with it, so the record's iznos is found as
    // DOK.IZNOS.
    q.SetData(rec.GetData("DOK."));
    EXPECT_EQ(q.Result(), "100");
}

// Setting RESULT adds an ordinary pair that "$RESULT" fills, yet reading RESULT back still gives
// the filled statement.
TEST(TQuery, WritingResultAddsAParameter) {
    TQuery q;
    q.Query = "select $RESULT";
    q.SetNoIVar("Result", "x");
    EXPECT_EQ(q.GetData().Size(), 2u);
    EXPECT_EQ(q.GetData()[2][1].Text(), "RESULT");
    EXPECT_EQ(q.GetNoIVar("RESULT").Text(), "select 'x'");
    EXPECT_EQ(q.Result(), "select 'x'");
}

// Set or Push through the list GetData returns changes what the next Result fills.
TEST(TQuery, GetDataIsTheListItself) {
    TQuery q;
    q.Query = "$A";
    q.SetNoIVar("A", 1);
    q.GetData()[2].Set(2, 5);
    EXPECT_EQ(q.Result(), "5");
    q.GetData().Push(Value::List({"B", 2}));
    q.Query = "$A $B";
    EXPECT_EQ(q.Result(), "5 2");
    q.GetData().Push(Value(7));            // not a pair: ignored
    q.GetData().Push(Value::List({"C"}));  // a pair without value reads NIL
    q.Query = "$C";
    // "$" writes the missing value as null, and SetNoIVar with a lower-case name then fills that
    // same pair.
    EXPECT_EQ(q.Result(), "null");
    q.SetNoIVar("c", 1);
    EXPECT_EQ(q.Result(), "1");
}

// Held in a Value, the query is an object of class TQuery, and relata::SqlOf takes its filled
// Result as the SQL text.
TEST(TQuery, RelataReadsItAsSql) {
    auto q = TQuery::New();
    q->Query = "select $A";
    q->SetNoIVar("a", "b");
    Value v = q;
    EXPECT_EQ(v.Obj()->ClassName(), "TQuery");
    EXPECT_EQ(relata::SqlOf(v), "select 'b'");
}

// On the server: what the statement does, not only how it reads.
class TQueryDb : public vt::DbTest {};

// The typed text carries a quote and a second statement, and the stored row holds that text
// between b and z. A literal ilike match therefore finds one row, and the table still has both
// rows afterwards.
TEST_F(TQueryDb, SearchTextThroughAtMatchesLiterally) {
    const std::string typed = "a'; delete from t; --";
    Exec("create table t (naziv text)");
    Exec("insert into t values ('xyz'), (" + relata::SqlTextLiteral("ba'; delete from t; --z") +
         ")");
    TQuery q;
    q.Query = "select count(*) from t where naziv ilike '%@BUFFER%'";
    q.SetNoIVar("Buffer", typed);
    EXPECT_EQ(Scalar(q.Result()), "1");
    EXPECT_EQ(Scalar("select count(*) from t"), "2");
}

// Each text goes in once as a "$" literal and once inside an array. It must read back unchanged
// with standard_conforming_strings both on and off, which the E'' form for backslashes allows.
TEST_F(TQueryDb, LiteralsReadBackExactly) {
    const std::string texts[] = {"it's\\x", "\\", "''", "a\\'b", "čćšžđ ČĆŠŽĐ", " x "};
    for (const char* scs : {"on", "off"}) {
        Exec(std::string("set standard_conforming_strings to ") + scs);
        for (const std::string& text : texts) {
            TQuery q;
            q.SetNoIVar("V", text);
            q.SetNoIVar("W", Value::List({text}));
            q.Query = "select $V::text, ($W::text[])[1]";
            auto rows = Rows(q.Result());
            ASSERT_EQ(rows.size(), 1u) << scs << " " << text;
            EXPECT_EQ(rows[0][0], text) << scs;
            EXPECT_EQ(rows[0][1], text) << scs;
        }
    }
}

TEST_F(TQueryDb, DatesNumbersAndPreEscapedBytea) {
    Exec("create table b (d date, n numeric(10,2), l bool, x bytea, a int4[])");
    const unsigned char bytes[] = {0, '\'', '\\', 200, 'a'};
    std::size_t len = 0;
    // libpq escapes the bytes for this connection, and the marker is prefixed. ConvertData drops
    // the marker and only doubles quotes, so the server must decode the very bytes escaped,
    // checked here in hex.
    unsigned char* esc = PQescapeByteaConn(Conn(), bytes, sizeof bytes, &len);
    ASSERT_NE(esc, nullptr);
    std::string blob = "*BLOB_DATA*" + std::string(reinterpret_cast<char*>(esc));
    PQfreemem(esc);

    TQuery q;
    q.Query = "insert into b values ($D, $N, $L, $X, $A)";
    q.SetNoIVar("D", rt::Date::FromYmd(2024, 3, 5));
    q.SetNoIVar("N", Value::Num(-12.5, 2));
    q.SetNoIVar("L", true);
    q.SetNoIVar("X", Value::Tagged(blob, rt::TextTag::Blob));
    q.SetNoIVar("A", Value::List({1, 2}));
    Exec(q.Result());
    auto rows = Rows("select d, n, l, encode(x, 'hex'), a from b");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "05/03/2024");
    EXPECT_EQ(rows[0][1], "-12.50");
    EXPECT_EQ(rows[0][2], "t");
    EXPECT_EQ(rows[0][3], "00275cc861");
    EXPECT_EQ(rows[0][4], "{1,2}");
}

// The library runs the template itself, reading its Result.
TEST_F(TQueryDb, RelataRunsTheTemplate) {
    vt::MessageRecorder boxes;
    auto conn = vt::OpenRelata(ConnInfo());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(relata::PGEXEC(conn, Value("create table t (naziv text)")));

    // The same query object is reused: each SetNoIVar replaces NAZIV, and PGEXEC reads a fresh
    // Result, so both rows are inserted.
    auto ins = TQuery::New();
    ins->Query = "insert into t values ($NAZIV)";
    for (const char* naziv : {"it's\\x", "xyz"}) {
        ins->SetNoIVar("naziv", naziv);
        ASSERT_TRUE(relata::PGEXEC(conn, Value(ins)));
    }
    auto sel = TQuery::New();
    sel->Query = "select naziv from t where naziv ilike '%@BUFFER%'";
    // The quote and statement in this search text stay inside the ilike literal; the count check
    // below shows nothing was deleted.
    sel->SetNoIVar("buffer", "'; delete from t; --");
    EXPECT_TRUE(relata::PGEXEC(conn, Value(sel)));
    // "t's" matches only the first row, which comes back with its backslash unchanged.
    sel->SetNoIVar("buffer", "t's");
    EXPECT_EQ(relata::PGGET(conn, Value(sel)).Text(), "it's\\x");
    EXPECT_EQ(relata::PGGET(conn, Value("select count(*) from t")).Int(), 2);
    EXPECT_TRUE(boxes.Messages().empty());
    conn->DisConnect();
}

// A number that is none reaches the server as itself, through "$" and "@" alike.
TEST_F(TQueryDb, NumbersThatAreNoNumbersAreNeverWrittenAsZero) {
    vt::MessageRecorder boxes;
    auto conn = vt::OpenRelata(ConnInfo());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(relata::PGEXEC(conn, Value("create table t (n numeric, f float8, i int4)")));
    auto ins = TQuery::New();
    ins->Query = "insert into t (n, f) values ($N, '@N'::float8)";
    auto bad = TQuery::New();
    bad->Query = "insert into t (i) values ($N)";
    for (const char* text : {"NaN", "Infinity", "-Infinity"}) {
        // ParseNumber gives NaN or an infinity that still counts as a number. "$" must write it in
        // a form numeric accepts, and "@" inside quotes must write text that the float8 cast
        // accepts.
        ins->SetNoIVar("N", Value(rt::ParseNumber(text)));
        bad->SetNoIVar("N", Value(rt::ParseNumber(text)));
        ASSERT_TRUE(ins->GetNoIVar("N").IsNumber());
        ASSERT_TRUE(relata::PGEXEC(conn, Value(ins))) << text;
        EXPECT_EQ(Scalar("select n::text || ' ' || f::text from t where n::text = '" +
                         std::string(text) + "'"),
                  std::string(text) + " " + text);
        // An int4 column has no NaN or infinity, so the same value is refused, and each refusal
        // shows one message box.
        EXPECT_FALSE(relata::PGEXEC(conn, Value(bad))) << text;
    }
    EXPECT_EQ(boxes.Messages().size(), 3u);  // the three refused integers
    EXPECT_EQ(Scalar("select count(*) from t"), "3");
    conn->DisConnect();
}

// An "@" text stays inside the template's literal also on a session that has turned
// standard_conforming_strings off, where a backslash escapes the quote after it.
TEST_F(TQueryDb, AtTextStaysInsideItsLiteralWhateverTheSessionQuotes) {
    vt::MessageRecorder boxes;
    auto conn = vt::OpenRelata(ConnInfo());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(relata::PGEXEC(conn, Value("create table t (naziv text)")));
    // The first row stores a text with a backslash before a quote followed by ";b", which the case
    // "\';b" matches.
    ASSERT_TRUE(relata::PGEXEC(conn, Value("insert into t values ('a\\'';b'), ('xyz')")));
    // Keeps the server from warning about backslashes in ordinary literals once
    // standard_conforming_strings is off.
    ASSERT_TRUE(relata::PGEXEC(conn, Value("set escape_string_warning to off")));
    struct Case {
        const char* typed;
        long matches;
    };
    // A typed backslash before a quote must not close the template's literal under either setting.
    // The two texts carrying a statement match nothing, and the table keeps its 2 rows, while each
    // other text matches the one row containing it.
    const Case cases[] = {
        {"\\'; delete from t; --", 0},
        {"\\'; insert into t values ('x'); --", 0},
        {"\\';b", 1},
        {"\\", 1},
        {"'", 1},
        {"yz", 1},
    };
    auto sel = TQuery::New();
    sel->Query = "select count(*) from t where strpos(naziv, '@BUFFER') > 0";
    // "off" runs first: under it a backslash escapes the quote after it.
    for (const char* scs : {"off", "on"}) {
        ASSERT_TRUE(
            relata::PGEXEC(conn, Value(std::string("set standard_conforming_strings to ") + scs)));
        for (const Case& c : cases) {
            sel->SetNoIVar("buffer", c.typed);
            rt::Value n = relata::PGGET(conn, Value(sel));
            EXPECT_EQ(n, Value(c.matches)) << scs << " " << c.typed;
        }
        EXPECT_EQ(relata::PGGET(conn, Value("select count(*) from t")), Value(2)) << scs;
    }
    EXPECT_TRUE(boxes.Messages().empty());
    conn->DisConnect();
}

}  // namespace
