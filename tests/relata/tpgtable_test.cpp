// TPgTable on the test cluster: column classes and blank rows, writing back by oid with
// the read-back through the query, the view-mode refusals, and Sum/Count.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "relata/dataset.h"
#include "relata/sqlsource.h"
#include "relata/tpgtable.h"
#include "tests/relata/relata_fixture.h"

namespace {

using relata::TPgTable;
using rt::Value;

// A template as the program's TQuery gives it: "#OID" becomes "and oid=<n>" while an oid
// is set.
class OidQuery : public relata::SqlSource {
public:
    explicit OidQuery(std::string sql) : text(std::move(sql)) {}
    std::string ClassName() const override { return "TQuery"; }
    // Only the first "#OID" is replaced, by four characters: with oid 42, "where true #OID order
    // by kid" becomes "where true and oid=42 order by kid", and with oid 0 or below the mark is
    // dropped, leaving the query unfiltered.
    std::string SqlText() override {
        std::string out = text;
        const auto at = out.find("#OID");
        if (at != std::string::npos)
            out.replace(at, 4, oid > 0 ? "and oid=" + std::to_string(oid) : "");
        return out;
    }
    // The data set sets the oid here for a one-row read-back after a write;
    // AppendOnEmptySetReadsTheRowBack expects it to be 0 again afterwards.
    void SetOid(long long o) override { oid = o; }
    long long GetOid() const override { return oid; }
    std::string text;
    long long oid = 0;
};

// Keeps the integer code of every event a data set sends to its registered views: the cases below
// expect 1 after Append, 2 after Update, 4 after Zap, 5 after ReFresh and 6 after ReFreshCurrent.
class Recorder : public relata::DataSetView {
public:
    void HandleEvent(long, const Value& mp1, const Value&) override { ops.push_back(mp1.Int()); }
    std::vector<long long> ops;
};

// Each case gets a table stav whose oid comes from a sequence, listed in the connection's Tables
// so writes to it pass the gate, and an observer that collects every statement the connection
// sends.
class TPgTableTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        // Without a cluster, or after a failed base setup, nothing may reach the server, so the
        // table is not created.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "create table stav (oid oid not null default nextval('public.row_oid_seq')::oid"
            " unique, kid char(3), kol numeric(10,3), cena numeric(10,2),"
            " naziv text not null default 'novi')");
        conn->Tables.Push(Value::List({"public", "stav"}));
        conn->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is cleared before the fixture goes; the data
        // set is dropped while the base still holds the connection.
        if (conn) conn->SetObserver(nullptr);
        ds.reset();
        RelataTest::TearDown();
    }

    // A writable data set over table stav with `n` rows (kid 001.., kol 1..n, cena 10*i).
    TPgTable& Open(int n, const std::string& where = "true") {
        // Keys are "00" plus the number, so they fit char(3) only for n from 1 to 9.
        for (int i = 1; i <= n; ++i)
            Exec("insert into stav (kid, kol, cena) values ('00" + std::to_string(i) + "', " +
                 std::to_string(i) + ", " + std::to_string(10 * i) + ")");
        // The mark follows the caller's condition so that, with an oid set, it narrows it: for
        // where "kol > 0" and oid 7 the text becomes "... where kol > 0 and oid=7 order by kid".
        query = std::make_shared<OidQuery>("select kid, kol, cena, naziv, oid from stav where " +
                                           where + " #OID order by kid");
        // A table name makes the data set writable; the query object is passed wrapped in a Value
        // so the data set can set its oid.
        ds = TPgTable::New(conn, Value(query), "stav");
        ds->Create();
        // Registered after Create, and with the statements and messages cleared below, so each
        // case sees only what its own calls caused.
        ds->RegisterEvent.push_back(&view);
        sent.clear();
        boxes.Clear();
        return *ds;
    }

    std::shared_ptr<OidQuery> query;
    std::shared_ptr<TPgTable> ds;
    Recorder view;
    std::vector<std::string> sent;
};

// --- loading and classes -------------------------------------------------------------

TEST_F(TPgTableTest, ColumnClassesComeFromTheFirstRow) {
    // Classes, lengths and decimals are taken from the first row's values; Structure lists one
    // entry per column plus a trailing RecId.
    auto t = TPgTable::New(conn,
                           "select 12.500::numeric as a, -3.25::numeric as b, 7::int4 as c,"
                           " null::numeric as d, 'ab'::char(5) as e, 'xyz'::text as f,"
                           " date '2024-01-02' as g, true as h, time '10:11:12' as i,"
                           " timestamp '2024-01-02 10:11:12' as j, 5::int8 as k");
    t->Create();
    struct Want {
        const char* name;
        const char* cls;
        long length, decimals;
    };
    // Lengths are those of the first row's text: 12.500 gives 6 with 3 decimals, -3.25 gives 5
    // counting the sign, a null numeric gives 0 and 0, char(5) keeps 5, time and timestamp read as
    // class C of their text length 8 and 19.
    const Want want[] = {{"a", "N", 6, 3},  {"b", "N", 5, 2}, {"c", "N", 1, 0},
                         {"d", "N", 0, 0},  {"e", "C", 5, 0}, {"f", "M", 3, 0},
                         {"g", "D", 10, 0}, {"h", "L", 1, 0}, {"i", "C", 8, 0},
                         {"j", "C", 19, 0}, {"k", "N", 1, 0}, {"RecId", "N", 10, 0}};
    // Value arrays index from 1, so column i of the table is entry i + 1 of the structure.
    const Value s = t->Structure();
    ASSERT_EQ(s.Size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(s[i + 1][1], Value(want[i].name));
        EXPECT_EQ(s[i + 1][2], Value(want[i].cls));
        EXPECT_EQ(s[i + 1][3], Value(want[i].length));
        EXPECT_EQ(s[i + 1][4], Value(want[i].decimals));
    }
    EXPECT_EQ(t->Get("a").ToText(), "12.500");
    EXPECT_EQ(t->Get("e"), Value("ab   "));  // bpchar keeps its blanks
    EXPECT_TRUE(t->Get("d").IsNumber());
    EXPECT_EQ(t->Get("recid"), Value(1));
    // No table name was given, so the data set is read-only.
    EXPECT_FALSE(t->Edit());
}

TEST_F(TPgTableTest, BlankRowPerClass) {
    // A query without rows: every length and decimals 0.
    auto e = TPgTable::New(conn,
                           "select 12.500::numeric as a, 'ab'::char(5) as e, 'x'::text as f,"
                           " date '2024-01-02' as g, false as h where false");
    e->Create();
    // With no rows the data set still stores one blank row, built from the classes, which RowCount
    // does not count.
    ASSERT_EQ(e->StoredRows(), 1);
    // Five query columns plus RecId; numeric, char, text, date and logical blanks are 0, "",
    // "MEMO", an empty date and false.
    const rt::Array& row = e->RowAt(1);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], Value(0));
    EXPECT_EQ(row[0].ToText(), "0");  // no rows: no decimals
    EXPECT_EQ(row[1], Value(""));     // no rows: length 0
    EXPECT_EQ(row[2], Value("MEMO"));
    EXPECT_TRUE(row[3].IsDate() && row[3].AsDate().IsEmpty());
    EXPECT_EQ(row[4], Value(false));
    EXPECT_EQ(row[5], Value(0));  // RecId
    for (long i = 1; i <= 5; ++i) EXPECT_EQ(e->Structure()[i][3], Value(0)) << i;
    // Get never reads the blank row: the class's empty value instead.
    EXPECT_EQ(e->Get("f"), Value(""));
    EXPECT_TRUE(e->Get("h").IsNil());

    // The same columns over a row: the blank values carry length and decimals.
    Exec("create table b (a numeric(10,3), e char(5))");
    Exec("insert into b values (12.5, 'ab')");
    auto w = TPgTable::New(conn, "select a, e from b", "");
    w->Create();
    // Create saw the row 12.5 and 'ab', so its blank row has 3 decimals and length 5; after the
    // reload finds nothing that row shows as "0.000" and five blanks.
    Exec("delete from b");  // emptied by a reload: the blank row Create built shows
    w->ReFresh();
    const rt::Array& wb = w->RowAt(1);
    EXPECT_EQ(wb[0].ToText(), "0.000");
    EXPECT_EQ(wb[1], Value("     "));
}

TEST_F(TPgTableTest, RowsGetRecIdAndNamesReadLowerCase) {
    auto& t = Open(3);
    EXPECT_TRUE(t.Edit());
    // Five query columns plus recid; ColName gives the lower-case name while Structure spells it
    // RecId.
    EXPECT_EQ(t.ColCount(), 6);
    EXPECT_EQ(t.ColName(6), "recid");
    EXPECT_EQ(t.ColName(2), "kol");
    for (long r = 1; r <= 3; ++r) EXPECT_EQ(t.Cell(r, 6), Value(r));
    t.GoTo(2);
    // Get matches names regardless of case.
    EXPECT_EQ(t.Get("RECID"), Value(2));
    EXPECT_EQ(t.Get("recid"), Value(2));
    EXPECT_EQ(t.Get("RecId"), Value(2));
    // GetData pairs each name, with the prefix put in front, with the current row's value; the
    // RecId pair keeps that spelling.
    const Value data = t.GetData("S_");
    ASSERT_EQ(data.Size(), 6u);
    EXPECT_EQ(data[1][1], Value("S_kid"));
    EXPECT_EQ(data[1][2], Value("002"));
    EXPECT_EQ(data[6][1], Value("S_RecId"));
    EXPECT_EQ(data[6][2], Value(2));
}

TEST_F(TPgTableTest, NewUsesTheDefaultConnectionAndTableDecidesWriting) {
    // A null connection means the default one, which here is the fixture's conn.
    auto w = TPgTable::New(nullptr, "select kid, oid from stav", "stav");
    w->Create();
    EXPECT_EQ(w->DB(), conn);
    EXPECT_TRUE(w->Edit());
    EXPECT_EQ(w->Table, "stav");
    // Created without a table name, so Create gives a read-only set over kid, oid and recid.
    auto r = TPgTable::New();
    r->Create(nullptr, Value("select kid, oid from stav"));
    EXPECT_FALSE(r->Edit());
    EXPECT_TRUE(r->IsCreated());
    EXPECT_EQ(r->ColCount(), 3);
    // A second Create rebuilds rather than adding columns again.
    r->Create();
    EXPECT_EQ(r->ColCount(), 3);
}

TEST_F(TPgTableTest, EmptyAndRejectedQueries) {
    // An empty query gives one message yet counts as created, with no columns, no rows, and Eof
    // and Bof both set.
    auto t = TPgTable::New(conn, "", "");
    t->Create();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Zadati upit nije ispravan !");
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_TRUE(t->IsCreated());
    EXPECT_EQ(t->ColCount(), 0);
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_TRUE(t->Eof() && t->Bof());

    boxes.Clear();
    // A query the server rejects leaves only the recid column; the one message is the
    // connection's, not the data set's.
    auto bad = TPgTable::New(conn, "select nema from nigde", "");
    bad->Create();
    EXPECT_EQ(boxes.Messages().size(), 1u);  // the connection's own message
    EXPECT_TRUE(bad->IsCreated());
    EXPECT_EQ(bad->ColCount(), 1);
    EXPECT_EQ(bad->ColName(1), "recid");
    EXPECT_EQ(bad->RowCount(), 0);
}

// --- writing back --------------------------------------------------------------------

TEST_F(TPgTableTest, AppendOnEmptySetReadsTheRowBack) {
    auto& t = Open(0);
    // Append takes a list of column names and a parallel list of values; columns it does not name
    // take the server's defaults.
    ASSERT_TRUE(t.Append(Value::List({"kid", "kol"}), Value::List({"007", 2.5})));
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.StoredRows(), 1);
    EXPECT_EQ(t.RecNo(), 1);
    // Eof is set after the append although RecNo is 1.
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.Get("recid"), Value(1));
    EXPECT_EQ(t.Get("naziv"), Value("novi"));  // the server's default, read back
    EXPECT_EQ(t.Get("kol").ToText(), "2.500");
    EXPECT_EQ(Scalar("select oid from stav where kid = '007'"), t.Get("oid").ToText());
    EXPECT_EQ(view.ops, (std::vector<long long>{1}));
    // Only two statements go out: the insert and the query re-run with "and oid=<new oid>" in
    // place of the mark.
    ASSERT_EQ(sent.size(), 2u);  // the insert and the one-row read-back
    EXPECT_NE(sent[1].find("and oid=" + t.Get("oid").ToText()), std::string::npos);
    // The oid is set back to 0, so a later ReFresh runs the query unfiltered.
    EXPECT_EQ(query->oid, 0);
}

TEST_F(TPgTableTest, AppendNumbersRowsOnAndKeepsThem) {
    auto& t = Open(3);
    ASSERT_TRUE(t.Append(Value::List({"kid"}), Value::List({"004"})));
    EXPECT_EQ(t.Get("recid"), Value(4));
    t.GoTo(2);
    ASSERT_TRUE(t.Delete());
    ASSERT_TRUE(t.Append(Value::List({"kid"}), Value::List({"005"})));
    // A new RecId is the row count plus one: after deleting row 2 of four, three rows remain and
    // the new one gets 4, the same as the row that already has 4.
    EXPECT_EQ(t.Get("recid"), Value(4));  // Rows + 1: the same as a remaining row's
    std::vector<long long> ids;
    for (long r = 1; r <= t.RowCount(); ++r) ids.push_back(t.Cell(r, 6).Int());
    EXPECT_EQ(ids, (std::vector<long long>{1, 3, 4, 4}));
    EXPECT_EQ(Scalar("select count(*) from stav"), "4");
}

TEST_F(TPgTableTest, AppendOutsideTheQueryIsStoredButNotShown) {
    auto& t = Open(2, "kol > 0");
    // kol 0 fails the query's "kol > 0", so the read-back finds nothing: the row is stored on the
    // server but not added, and the append event is still sent.
    ASSERT_TRUE(t.Append(Value::List({"kid", "kol"}), Value::List({"009", 0})));
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(view.ops, (std::vector<long long>{1}));
    EXPECT_EQ(Scalar("select count(*) from stav"), "3");
}

TEST_F(TPgTableTest, UpdateReplacesTheRowAndKeepsRecIdAndCursor) {
    auto& t = Open(3);
    t.GoTo(2);
    // Changed behind the data set's back, to show that Update reads the whole row again, not only
    // the columns it wrote.
    Exec("update stav set naziv = 'sa servera' where kid = '002'");
    ASSERT_TRUE(t.Update(Value::List({"kol", "cena"}), Value::List({7, 1.5})));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.Get("recid"), Value(2));
    EXPECT_EQ(t.Get("kol").ToText(), "7.000");
    EXPECT_EQ(t.Get("cena").ToText(), "1.50");
    EXPECT_EQ(t.Get("naziv"), Value("sa servera"));  // the whole row comes back
    EXPECT_EQ(view.ops, (std::vector<long long>{2}));
    EXPECT_EQ(Scalar("select kol from stav where kid = '002'"), "7.000");
}

TEST_F(TPgTableTest, UpdateOutsideTheQueryKeepsTheWrittenValues) {
    auto& t = Open(3, "kol > 0");
    t.GoTo(3);
    // kol 0 drops the row out of the query, so the read-back is empty and the row keeps its other
    // cells with the written values put over them; kol reads 0, not "0.000".
    ASSERT_TRUE(t.Update(Value::List({"kol", "naziv"}), Value::List({0, "nula"})));
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Get("kid"), Value("003"));  // the rest of the row stays
    EXPECT_EQ(t.Get("kol"), Value(0));
    EXPECT_EQ(t.Get("naziv"), Value("nula"));
    EXPECT_EQ(t.Get("recid"), Value(3));
}

TEST_F(TPgTableTest, RejectedUpdateChangesNothing) {
    auto& t = Open(3);
    t.GoTo(2);
    const Value before = t.GetRow();
    const std::vector<Value> cells(before.Arr()->begin(), before.Arr()->end());
    // The server refuses the text in a numeric column: one message, the cursor and every cell
    // stay, and no event is sent.
    EXPECT_FALSE(t.Update(Value::List({"kol"}), Value::List({"nije broj"})));
    EXPECT_EQ(boxes.Messages().size(), 1u);  // the server's complaint
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(std::vector<Value>(t.GetRow().Arr()->begin(), t.GetRow().Arr()->end()), cells);
    EXPECT_TRUE(view.ops.empty());

    // A table outside the connection's list: the gate refuses, nothing is sent.
    t.Table = "tudja";
    sent.clear();
    EXPECT_FALSE(t.Append(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_FALSE(t.Delete());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_TRUE(view.ops.empty());
}

TEST_F(TPgTableTest, WritersNeedARowWithAnOid) {
    // With no rows there is nothing to write: every writer returns false without a statement, a
    // message or an event.
    auto& t = Open(0);
    EXPECT_FALSE(t.Update(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_FALSE(t.Delete());
    EXPECT_EQ(t.ReFreshCurrent(), Value(false));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(view.ops.empty());

    // A row whose oid is not positive is no row to write.
    Exec("insert into stav (kid) values ('001')");
    // The oid column is null, so the row has no positive oid and every writer refuses silently, as
    // on an empty set.
    auto z = TPgTable::New(conn, "select kid, null::oid as oid from stav", "stav");
    z->Create();
    z->RegisterEvent.push_back(&view);
    sent.clear();
    EXPECT_FALSE(z->Update(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_FALSE(z->Delete());
    EXPECT_EQ(z->ReFreshCurrent(), Value(false));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(view.ops.empty());
    EXPECT_EQ(z->RowCount(), 1);

    // A writable data set whose query lacks the oid column refuses with a message.
    auto n = TPgTable::New(conn, "select kid from stav", "stav");
    n->Create();
    // Cleared after Create, so the one message counted below comes from Append refusing a query
    // without an oid column.
    boxes.Clear();
    sent.clear();
    EXPECT_FALSE(n->Append(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(TPgTableTest, ViewModeRefusesEveryWriter) {
    Exec("insert into stav (kid) values ('001')");
    // An empty table name puts the data set in view mode.
    auto t = TPgTable::New(conn, "select kid, oid from stav", "");
    t->Create();
    t->RegisterEvent.push_back(&view);
    sent.clear();
    boxes.Clear();
    EXPECT_FALSE(t->Append(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_FALSE(t->Update(Value::List({"kid"}), Value::List({"x"})));
    EXPECT_FALSE(t->Delete());
    EXPECT_EQ(t->ReFreshCurrent(), Value(false));
    EXPECT_FALSE(t->Zap());
    // All five writers, Zap included, give the same message and title, send nothing and leave the
    // row.
    ASSERT_EQ(boxes.Messages().size(), 5u);
    for (const auto& m : boxes.Messages()) {
        EXPECT_EQ(m.text, "Operacija nije dozvoljena u View modu !");
        EXPECT_EQ(m.title, "Paznja");
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(view.ops.empty());
    EXPECT_EQ(t->RowCount(), 1);

    // ReFresh works on every data set.
    Exec("insert into stav (kid) values ('002')");
    t->ReFresh();
    EXPECT_EQ(t->RowCount(), 2);
    // ReFresh is not a writer, so view mode allows it; its event code is 5.
    EXPECT_EQ(view.ops, (std::vector<long long>{5}));
}

TEST_F(TPgTableTest, DeleteRemovesTheRowOnTheServer) {
    auto& t = Open(3);
    t.GoTo(2);
    const std::string oid = t.Get("oid").ToText();
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(Scalar("select count(*) from stav where oid = " + oid), "0");
    // The cursor keeps its number, so after deleting row 2 it shows the next row, 003.
    EXPECT_EQ(t.Get("kid"), Value("003"));
    EXPECT_EQ(t.RecNo(), 2);
    ASSERT_EQ(sent.size(), 1u);
    // Delete sends exactly one statement, naming the row by its oid.
    EXPECT_EQ(sent[0], "delete from stav where oid=" + oid + ";");
}

TEST_F(TPgTableTest, ZapSendsOneStatementForAllRows) {
    auto& t = Open(3);
    std::string oids;
    // Column 5 is oid; the in-list below is expected in row order.
    for (long r = 1; r <= 3; ++r) oids += (r > 1 ? "," : "") + t.Cell(r, 5).ToText();
    t.GoTo(2);
    ASSERT_TRUE(t.Zap());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "delete from stav where oid in (" + oids + ");");
    EXPECT_EQ(Scalar("select count(*) from stav"), "0");
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_TRUE(t.Eof() && t.Bof());
    EXPECT_FALSE(t.Found());
    // Zap sends event 4 once; on an empty set the second Zap returns false without a statement or
    // an event.
    EXPECT_EQ(view.ops, (std::vector<long long>{4}));

    // Nothing left: no statement, false, no event.
    sent.clear();
    EXPECT_FALSE(t.Zap());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(view.ops.size(), 1u);
}

TEST_F(TPgTableTest, ZapRejectedKeepsRowsOnTheFirst) {
    auto& t = Open(3);
    // Zap does not check the Tables list, so its statement reaches the server and fails there.
    t.Table = "nema_je";  // Zap does not pass the gate: the server refuses
    t.GoTo(3);
    EXPECT_FALSE(t.Zap());
    EXPECT_EQ(t.RowCount(), 3);
    // A refused Zap keeps every row but moves the cursor to row 1.
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_TRUE(view.ops.empty());
}

TEST_F(TPgTableTest, ReFreshReloadsAndAFailingQueryEmpties) {
    auto& t = Open(3);
    // A descending index that ReFresh must drop: after the reload the rows are in the query's
    // order again and RecIds run 1 to 4.
    t.IndexOn("kid", "des");
    t.GoTo(3);
    Exec("insert into stav (kid) values ('004')");
    t.ReFresh();
    EXPECT_EQ(t.RowCount(), 4);
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.Get("kid"), Value("001"));  // the query's order again
    EXPECT_EQ(t.Cell(4, 6), Value(4));

    // A query that fails on reload empties the rows but keeps the columns Create built; both
    // reloads send event 5.
    query->text = "select kid, kol, cena, naziv, oid from nema_je";
    t.ReFresh();
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_TRUE(t.Eof() && t.Bof());
    EXPECT_EQ(t.ColCount(), 6);  // the columns stay as Create built them
    EXPECT_EQ(view.ops, (std::vector<long long>{5, 5}));
}

TEST_F(TPgTableTest, ReFreshCurrentRereadsOneRow) {
    auto& t = Open(3);
    t.GoTo(2);
    Exec("update stav set naziv = 'promena' where kid = '002'");
    // ReFreshCurrent answers with a logical Value, keeps the cursor and RecId, and sends event 6.
    EXPECT_EQ(t.ReFreshCurrent(), Value(true));
    EXPECT_EQ(t.Get("naziv"), Value("promena"));
    EXPECT_EQ(t.Get("recid"), Value(2));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(view.ops, (std::vector<long long>{6}));

    Exec("delete from stav where kid = '002'");
    // The row is gone on the server: the answer is false, the old values stay and no event is
    // sent.
    EXPECT_EQ(t.ReFreshCurrent(), Value(false));
    EXPECT_EQ(t.Get("naziv"), Value("promena"));
    EXPECT_EQ(view.ops.size(), 1u);
}

TEST_F(TPgTableTest, TextQueryReadsBackTheWrittenRowOnly) {
    Exec("insert into stav (kid) values ('001')");
    // A plain text query has no oid to set, so it is re-run in full; the read-back must still pick
    // the row with the written oid.
    auto t = TPgTable::New(conn, "select kid, naziv, oid from stav order by kid", "stav");
    t->Create();
    ASSERT_TRUE(t->Append(Value::List({"kid", "naziv"}), Value::List({"009", "poslednji"})));
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->Get("kid"), Value("009"));  // not the query's first row
    EXPECT_EQ(t->Get("naziv"), Value("poslednji"));
    t->GoTo(1);
    ASSERT_TRUE(t->Update(Value::List({"naziv"}), Value::List({"x"})));
    EXPECT_EQ(t->Get("kid"), Value("001"));
    EXPECT_EQ(t->Get("naziv"), Value("x"));
}

TEST_F(TPgTableTest, TemplateWithoutOidMarkReadsBackTheWrittenRow) {
    auto& t = Open(3);
    // Without the mark, SetOid leaves the text as it is and the re-run query returns every row.
    query->text = "select kid, kol, cena, naziv, oid from stav order by kid";  // no #OID
    t.GoTo(3);
    const Value oid3 = t.Get("oid");
    ASSERT_TRUE(t.Update(Value::List({"kol"}), Value::List({7})));
    // The row taken back is the one whose oid was written (003), not the first row of the result,
    // and the following Update still goes to it.
    EXPECT_EQ(t.Get("kid"), Value("003"));  // not the first row of the re-run query
    EXPECT_EQ(t.Get("oid"), oid3);
    EXPECT_EQ(t.Get("kol").ToText(), "7.000");
    // The next write goes to the same row on the server.
    ASSERT_TRUE(t.Update(Value::List({"naziv"}), Value::List({"treci"})));
    EXPECT_EQ(Scalar("select naziv from stav where kid = '003'"), "treci");
    EXPECT_EQ(Scalar("select naziv from stav where kid = '001'"), "novi");
    EXPECT_EQ(Scalar("select kol from stav where kid = '001'"), "1.000");

    ASSERT_TRUE(t.Append(Value::List({"kid"}), Value::List({"000"})));
    // Key 000 sorts first, so here the first row of the re-run query and the written row are the
    // same.
    EXPECT_EQ(t.Get("kid"), Value("000"));  // the query's first row, and the written one
    EXPECT_EQ(t.RowCount(), 4);
}

TEST_F(TPgTableTest, WritingARowAnotherConnectionDeletedFails) {
    auto& t = Open(3);
    t.GoTo(2);
    const Value before = t.GetRow();
    const std::vector<Value> cells(before.Arr()->begin(), before.Arr()->end());
    // The fixture's own Exec removes the row behind the data set.
    Exec("delete from stav where kid = '002'");  // another connection
    for (int op = 0; op < 2; ++op) {
        boxes.Clear();
        // Update on the first pass and Delete on the second: each must fail with the NoRow failure
        // and leave the row count, the cursor and the cells as they were.
        EXPECT_FALSE(op == 0 ? t.Update(Value::List({"kol"}), Value::List({9})) : t.Delete());
        ASSERT_EQ(boxes.Messages().size(), 1u) << op;
        EXPECT_EQ(boxes.Messages()[0].title, "Exec");
        EXPECT_EQ(boxes.Messages()[0].text, "Red vise ne postoji u bazi !");
        EXPECT_EQ(conn->LastFailure().kind, relata::PgFailure::Kind::NoRow);
        EXPECT_EQ(t.RowCount(), 3);
        EXPECT_EQ(t.RecNo(), 2);
        EXPECT_EQ(std::vector<Value>(t.GetRow().Arr()->begin(), t.GetRow().Arr()->end()), cells);
        EXPECT_TRUE(view.ops.empty());
    }
    EXPECT_EQ(Scalar("select count(*) from stav"), "2");
}

// --- Sum and Count -------------------------------------------------------------------

class TPgTableSumTest : public RelataTest {
protected:
    // No table name, so the data set is read-only; ordering by naziv puts the rows in the order a,
    // b, c.
    TPgTable& Open(const std::string& rows) {
        t = TPgTable::New(
            conn, "select * from (values " + rows + ") v(kol, iznos, naziv, dan) order by naziv");
        t->Create();
        return *t;
    }
    std::shared_ptr<TPgTable> t;
};

// Rows a (2, 10.50), b (0, 3.25) and c (-1, 1.00), with consecutive dates.
const char* kThree =
    "(2::numeric, 10.50::numeric, 'a'::text, date '2024-01-01'),"
    " (0, 3.25, 'b', date '2024-01-02'), (-1, 1.00, 'c', date '2024-01-03')";

TEST_F(TPgTableSumTest, SumNamesTotalsAndConditions) {
    auto& d = Open(kThree);
    d.GoTo(2);
    // "::name" reads a column and "AS" names a total; an unnamed one is "Expr" plus its two-digit
    // position: kol gives 2 + 0 - 1 = 1 and iznos gives 10.50 + 3.25 + 1.00 = 14.75.
    Value r = d.Sum(Value::List({"::kol AS ukupno", "::iznos"}));
    ASSERT_EQ(r.Size(), 2u);
    EXPECT_EQ(r[1][1], Value("ukupno"));
    EXPECT_EQ(r[1][2], Value(1));
    EXPECT_EQ(r[2][1], Value("Expr02"));
    EXPECT_EQ(r[2][2].ToText(), "14.75");
    EXPECT_EQ(d.RecNo(), 2);  // the cursor comes back

    // Only row a passes: kol totals 2 and iznos * 2 totals 21.
    r = d.Sum(Value::List({"::kol as Ukupno", "::iznos * 2"}), "::kol > 0");
    EXPECT_EQ(r[1][1], Value("Ukupno"));  // the name as written
    EXPECT_EQ(r[1][2], Value(2));
    EXPECT_EQ(r[2][2], Value(21));

    struct Case {
        const char* expr;
        const char* cond;
        double total;
    };
    // Conditions use .AND., .OR., .NOT., .T. and .F.; #, <> and != mean not equal. For "(::kol +
    // 1) / 2" with kol # 0, rows a and c give 3/2 + 0/2 = 1.5.
    const Case cases[] = {
        {"::iznos", "::naziv == 'b' .OR. ::naziv = 'c'", 4.25},
        {"::iznos", ".NOT. (::kol < 0) .AND. ::kol >= 0", 13.75},
        {"::iznos - ::kol", ".T.", 13.75},
        {"1", "::dan > ::dan - 1", 3},
        {"(::kol + 1) / 2", "::kol # 0", 1.5},
        {"-::kol", ".F.", 0},
        {"::iznos", "::naziv <> 'a' .AND. ::naziv != 'c'", 3.25},
    };
    for (const Case& c : cases) {
        Value s = d.Sum(c.expr, c.cond);
        ASSERT_EQ(s.Size(), 1u) << c.expr << " / " << c.cond;
        EXPECT_DOUBLE_EQ(s[1][2].Double(), c.total) << c.expr << " / " << c.cond;
    }
}

TEST_F(TPgTableSumTest, CountCountsJoinsAndStartsFromNil) {
    auto& d = Open(kThree);
    // Count adds the expression's values: "1" over three rows gives 3, and a text expression joins
    // its values, "b" and "c" giving "bc".
    Value r = d.Count("1");
    EXPECT_EQ(r[1][1], Value("Expr01"));
    EXPECT_EQ(r[1][2], Value(3));
    r = d.Count(Value::List({"1", "::naziv AS imena"}), "::kol <= 0");
    EXPECT_EQ(r[1][2], Value(2));
    EXPECT_EQ(r[2][1], Value("imena"));
    EXPECT_EQ(r[2][2], Value("bc"));
    r = d.Count("1", "::kol > 100");
    // When no row passes, Count's total is nil, while Sum over an empty set gives 0.
    EXPECT_TRUE(r[1][2].IsNil());

    auto e = TPgTable::New(conn, "select 1::int4 as kol where false");
    e->Create();
    r = e->Count("1");
    EXPECT_EQ(r[1][1], Value("Expr01"));
    EXPECT_TRUE(r[1][2].IsNil());
    r = e->Sum("::kol");
    EXPECT_EQ(r[1][2], Value(0));
    EXPECT_TRUE(e->Eof() && e->Bof());
}

TEST_F(TPgTableSumTest, BadExpressionsGiveOneMessageAndNoTotals) {
    auto& d = Open(kThree);
    d.GoTo(3);
    // Each pair either fails to parse or evaluate, or sums a text, or uses a condition that is not
    // logical; each must give an empty array and exactly one message.
    const char* bad[][2] = {
        {"::kol +", ".T."},   {"::naziv", ".T."},
        {"::kol", "::kol"},   {"::kol / 0", ".T."},
        {"(::kol", ".T."},    {"::kol", "'a' = 1"},
        {"::nema", ".T."},    {"ds:kol", ".T."},
        {"'otvoren", ".T."},  {"::kol", "::kol > 0 .AND."},
        {"QOut('x')", ".T."},
    };
    for (const auto& b : bad) {
        boxes.Clear();
        const Value r = d.Sum(b[0], b[1]);
        EXPECT_TRUE(r.IsArray()) << b[0] << " / " << b[1];
        EXPECT_EQ(r.Size(), 0u) << b[0] << " / " << b[1];
        EXPECT_EQ(boxes.Messages().size(), 1u) << b[0] << " / " << b[1];
        EXPECT_EQ(d.RecNo(), 3);
    }
    // The caller's array stays as it was.
    Value list = Value::List({"::kol AS k"});
    d.Sum(list);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list[1], Value("::kol AS k"));
}

// Rows of numbers are summed without making values; a row they cannot take (a text where
// a number stood, a division by zero) is evaluated in full, so totals, their decimals and
// the faults are those of the full evaluation.
TEST_F(TPgTableSumTest, RowsOfNumbersAndOthersGiveTheSameTotals) {
    auto& d = Open(kThree);  // rows a (2, 10.50), b (0, 3.25), c (-1, 1.00)
    struct Case {
        const char* expr;
        const char* cond;
        const char* total;  // "" when the sum is refused with one message
    };
    // iznos * kol gives 21 + 0 - 1 = 20.00; iznos / 4 gives 2.625 + 0.8125 + 0.25 = 3.6875, shown
    // with two decimals as 3.69; kol % 2 gives 0 + 0 - 1 = -1; dividing by kol fails on row b
    // unless kol != 0 skips it, giving 5.25 - 1.00 = 4.25.
    const Case numbers[] = {
        {"::iznos * ::kol", ".T.", "20.00"},
        {"::iznos / 4", ".T.", "3.69"},
        {"::kol % 2", ".T.", "-1"},
        {"-::iznos + 1", ".T.", "-11.75"},
        {"::iznos", "::kol >= 0 .AND. ::iznos < 5", "3.25"},
        {"::iznos", ".NOT. ::kol = 0 .OR. ::iznos > 100", "11.50"},
        {"::iznos", "::kol + 1 > ::iznos - 10", "14.75"},
        {"::iznos", "::naziv = 'b'", "3.25"},
        {"::iznos / ::kol", ".T.", ""},
        {"::iznos / ::kol", "::kol != 0", "4.25"},
    };
    // With row b's amount a text: summing every row fails, skipping b leaves 10.50 + 1.00 = 11.50,
    // a and c doubled give 23.00, and comparing the text with 0 fails.
    const Case withText[] = {
        {"::iznos", ".T.", ""},
        {"::iznos", "::kol # 0", "11.50"},
        {"::iznos * 2", "::kol < 0 .OR. ::kol > 1", "23.00"},
        {"::kol", "::iznos > 0", ""},
    };
    auto check = [&](const Case& c) {
        boxes.Clear();
        const Value r = d.Sum(c.expr, c.cond);
        if (*c.total == 0) {
            EXPECT_EQ(r.Size(), 0u) << c.expr << " / " << c.cond;
            EXPECT_EQ(boxes.Messages().size(), 1u) << c.expr << " / " << c.cond;
        } else {
            ASSERT_EQ(r.Size(), 1u) << c.expr << " / " << c.cond;
            EXPECT_EQ(r[1][2].ToText(), c.total) << c.expr << " / " << c.cond;
            EXPECT_TRUE(boxes.Messages().empty()) << c.expr << " / " << c.cond;
        }
    };
    for (const Case& c : numbers) check(c);
    d.GoTo(2);
    // Writes a text into row b's cell in place of its number.
    d.SetNoIVar("iznos", "x");  // row b's amount is a text now
    for (const Case& c : withText) check(c);
    // Count also adds numbers, 10.50 + 1.00 here, and like Sum brings the cursor back to row 2.
    const Value n = d.Count("::iznos", "::kol <> 0");
    EXPECT_EQ(n[1][2].ToText(), "11.50");
    EXPECT_EQ(d.RecNo(), 2);
}

// Numbers that are none sort as the server sorts them: NaN after every number, the
// infinities at the ends; Seek finds each of them.
TEST_F(RelataTest, IndexOnAndSeekOrderNaNAfterEveryNumber) {
    // A numeric column and its float8 copy, with two NaNs, both infinities and equal keys, so both
    // column kinds are ordered and searched alike.
    const std::string rows =
        "select id, n, n::float8 as f from (values (1, 3::numeric), (2, 'NaN'), (3, 1),"
        " (4, '-Infinity'), (5, 2.5), (6, 'NaN'), (7, 'Infinity'), (8, -7), (9, 0), (10, 1))"
        " v(id, n)";
    auto t = TPgTable::New(conn, rows);
    t->Create();
    ASSERT_EQ(t->RowCount(), 10);
    auto ids = [&] {
        std::string out;
        for (long r = 1; r <= t->RowCount(); ++r) out += t->Cell(r, 1).ToText() + " ";
        return out;
    };
    // Equal keys keep the order they came in, in both directions.
    const std::string asc =
        Scalar("select string_agg(id::text || ' ', '' order by n, id) from (" + rows + ") s");
    const std::string desc =
        Scalar("select string_agg(id::text || ' ', '' order by n desc, id) from (" + rows + ") s");
    for (const char* column : {"n", "f"}) {
        SCOPED_TRACE(column);
        t->IndexOn(column, "asc");
        EXPECT_EQ(ids(), asc);
        t->IndexOn(column, "des");
        EXPECT_EQ(ids(), desc);
        // Seek looks at the rows in the order they came in.
        struct Case {
            double wanted;
            long id;
        };
        // Seek finds the first match in arrival order: NaN gives id 2 before id 6, 1 gives id 3
        // before id 10, and 4 is not present.
        const Case cases[] = {{std::nan(""), 2}, {HUGE_VAL, 7}, {-HUGE_VAL, 4}, {1, 3}, {4, 0}};
        for (const Case& c : cases) {
            // Indexing on RecId restores the arrival order; Idx is then set to the column's
            // position so Seek compares that column.
            t->IndexOn("RecId", "asc");
            t->Idx = t->ColPos(column);
            EXPECT_EQ(t->Seek(Value(c.wanted)), c.id > 0) << c.wanted;
            if (c.id > 0) {
                EXPECT_EQ(t->Get("id"), Value(c.id)) << c.wanted;
            }
        }
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
