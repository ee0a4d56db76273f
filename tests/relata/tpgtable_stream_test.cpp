// Loading a data set while its rows arrive: the same columns, values and RecIds as the
// whole result of the same query, only the last statement's rows kept, a failure in the
// middle of the rows ending as a rejected query does, and the client library's memory
// given back row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "relata/dataset.h"
#include "relata/globals.h"
#include "relata/tpgtable.h"
#include "tests/relata/relata_fixture.h"
#include "tests/support/benchdb.h"

namespace {

using relata::PgFailure;
using relata::TPgTable;
using relata::TResult;
using rt::Value;

// Keeps the first event argument of every event, as an integer, so a test can count which
// operations a data set reported.
class Recorder : public relata::DataSetView {
public:
    void HandleEvent(long, const Value& mp1, const Value&) override { ops.push_back(mp1.Int()); }
    std::vector<long long> ops;
};

// {name, class, length, decimals} of every column as "name C 5 0|...".
std::string StructureText(const TPgTable& t) {
    // Structure is 1-based, and each entry's items 1 to 4 are name, class, length and decimals.
    std::string out;
    const Value& s = t.Structure();
    for (std::size_t i = 1; i <= s.Size(); ++i) {
        if (!out.empty()) out += "|";
        out += s[i][1].ToText() + " " + s[i][2].ToText() + " " + s[i][3].ToText() + " " +
               s[i][4].ToText();
    }
    return out;
}

class StreamTest : public RelataTest {
protected:
    // The observers set in these tests capture locals of the test body, so they are removed before
    // the base teardown, which keeps any later statement on conn from reaching them.
    void TearDown() override {
        if (conn) conn->SetObserver(nullptr);
        RelataTest::TearDown();
    }

    // The data set against the whole result of its query run through PGUSE, cell by cell.
    void ExpectSameAsWholeResult(const TPgTable& t, const std::string& sql) {
        std::shared_ptr<TResult> res = relata::PGUSE(conn, sql);
        ASSERT_TRUE(res);
        ASSERT_EQ(t.RowCount(), res->rows);
        // One column more than the result: the RecId the data set adds at the end.
        ASSERT_EQ(t.ColCount(), res->cols + 1);
        // Column numbers are 1-based, while FieldNames is 0-based.
        for (long c = 1; c <= res->cols; ++c)
            EXPECT_EQ(t.ColName(c), res->FieldNames[std::size_t(c - 1)]);
        int wrong = 0;
        // Stops after the row in which the fifth mismatch is seen, so a wholly wrong set does not
        // flood the output.
        for (long r = 1; r <= res->rows && wrong < 5; ++r) {
            for (long c = 1; c <= res->cols; ++c) {
                const Value want = res->FieldGet(c, r);
                const Value& got = t.Cell(r, c);
                // Kind, text and == are each compared, so a value that is equal under == but
                // differs in kind or printed form is still caught.
                if (got.Kind() != want.Kind() || got.ToText() != want.ToText() || !(got == want)) {
                    ADD_FAILURE() << "row " << r << " column " << c << ": " << got.Kind() << ":"
                                  << got.ToText() << " instead of " << want.Kind() << ":"
                                  << want.ToText();
                    ++wrong;
                }
            }
            // RecId must equal the row's place in the query's order, starting at 1.
            if (t.Cell(r, res->cols + 1) != Value(r)) {
                ADD_FAILURE() << "row " << r << " RecId " << t.Cell(r, res->cols + 1).ToText();
                ++wrong;
            }
        }
        relata::PGCLOSE(res);
    }
};

TEST_F(StreamTest, CreateGivesWhatTheWholeResultGives) {
    struct Case {
        const char* what;
        std::string sql;
        const char* structure;
        long rows;
    };
    // Lengths come from the data: in the one-row case, 12.500 gives N 6 3 (six characters, three
    // decimals) and char(5) gives C 5. RecId N 10 0 comes last in every case. Only the last
    // statement's result counts, even when it has no columns or no rows.
    const Case cases[] = {
        {"no rows",
         "select 12.500::numeric as n, 'ab'::char(5) as c, 'x'::text as m,"
         " date '2024-01-02' as d, true as l where false",
         "n N 0 0|c C 0 0|m M 0 0|d D 0 0|l L 0 0|RecId N 10 0", 0},
        {"one row",
         "select 12.500::numeric as n, 'ab'::char(5) as c, 'xyz'::text as m,"
         " date '2024-01-02' as d, true as l",
         "n N 6 3|c C 5 0|m M 3 0|d D 10 0|l L 1 0|RecId N 10 0", 1},
        {"many rows, every kind, nulls",
         "select i::int4 as id,"
         " case when i % 7 = 0 then null else (i * 1.25)::numeric(12,2) end as cena,"
         " case when i % 5 = 0 then null else 'Artikal ' || i end as naziv,"
         " ('\xC4\x8D' || i)::char(8) as sifra,"
         " case when i % 3 = 0 then null else date '2024-01-01' + i end as datum,"
         " case when i % 4 = 0 then null else i % 2 = 0 end as aktivan,"
         " timestamp '2024-01-02 10:11:12' + i * interval '1 minute' as vreme,"
         " time '08:00' as t"
         " from generate_series(1, 3000) i",
         "id N 1 0|cena N 4 2|naziv M 9 0|sifra C 8 0|datum D 10 0|aktivan L 1 0|"
         "vreme C 19 0|t C 8 0|RecId N 10 0",
         3000},
        {"the last of two statements gives rows",
         "select 1 as a; select i as b, 'x' || i as c from generate_series(1, 5) i",
         "b N 1 0|c M 2 0|RecId N 10 0", 5},
        {"rows, then a statement without a result",
         "select i as b from generate_series(1, 4) i; do $$begin end$$", "RecId N 10 0", 0},
        {"rows, then a statement without rows",
         "select i as b from generate_series(1, 4) i; select 'x'::text as z where false",
         "z M 0 0|RecId N 10 0", 0},
        {"rows only in the middle statement",
         "select 1 as a; select i as b from generate_series(1, 3) i where false;"
         " select 'q'::char(2) as z, i as n from generate_series(7, 9) i",
         "z C 2 0|n N 1 0|RecId N 10 0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        auto t = TPgTable::New(conn, c.sql);
        t->Create();
        EXPECT_TRUE(t->IsCreated());
        EXPECT_EQ(StructureText(*t), c.structure);
        EXPECT_EQ(t->RowCount(), c.rows);
        // An empty set still stores one row, so StoredRows is never below 1.
        EXPECT_EQ(t->StoredRows(), std::max(c.rows, 1L));
        EXPECT_EQ(t->RecNo(), 1);
        EXPECT_TRUE(t->Bof());
        EXPECT_EQ(t->Eof(), c.rows == 0);
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::None);
        // The busy flag is set back after a successful load.
        EXPECT_EQ(lPgReady, Value(true));
        ExpectSameAsWholeResult(*t, c.sql);
    }
}

TEST_F(StreamTest, AFailureAmongTheRowsEndsAsARejectedQuery) {
    struct Case {
        const char* what;
        std::string sql;
    };
    const Case cases[] = {
        {"the 1000th row divides by zero",
         "select 1/(i - 1000) as q, 'x' || i as t from generate_series(1, 5000) i"},
        {"a later statement fails after rows",
         "select i as b from generate_series(1, 3) i; select 1/0 as q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the whole result gives: its box and failure.
        boxes.Clear();
        // The whole-result run comes first, to capture the box and failure that the streamed load
        // must reproduce.
        relata::PGCLOSE(relata::PGUSE(conn, c.sql));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        const vt::ShownMessage wanted = boxes.Messages()[0];
        const PgFailure failed = conn->LastFailure();

        boxes.Clear();
        bool readyAtBox = true;
        // Samples the busy flag at the moment the box is shown; false means the box appeared while
        // the load was still in progress.
        boxes.onShow = [&](const vt::ShownMessage&) { readyAtBox = lPgReady == Value(true); };
        auto t = TPgTable::New(conn, c.sql);
        t->Create();
        boxes.onShow = nullptr;
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title, wanted.title);
        EXPECT_EQ(boxes.Messages()[0].title, "Result:7");
        EXPECT_EQ(boxes.Messages()[0].text, wanted.text);
        EXPECT_FALSE(readyAtBox);
        EXPECT_EQ(lPgReady, Value(true));
        EXPECT_EQ(boxes.Pointer(), (std::vector<bool>{true, false}));
        const PgFailure& f = conn->LastFailure();
        EXPECT_EQ(f.kind, PgFailure::Kind::Server);
        EXPECT_EQ(f.sqlState, "22012");
        EXPECT_EQ(f.message, failed.message);
        // The recorded statement is the whole text sent, even when only its second statement
        // failed.
        EXPECT_EQ(f.statement, c.sql);

        // The set still counts as created, with only the RecId column and no rows.
        EXPECT_TRUE(t->IsCreated());
        EXPECT_EQ(StructureText(*t), "RecId N 10 0");
        EXPECT_EQ(t->RowCount(), 0);
        EXPECT_EQ(t->StoredRows(), 1);
        EXPECT_TRUE(t->Eof() && t->Bof());

        // The connection took the rest of the answer and serves the next statement.
        EXPECT_EQ(relata::PGGET(conn, "select 2::int4"), Value(2));
        EXPECT_EQ(conn->LastFailure().kind, PgFailure::Kind::None);
    }
}

TEST_F(StreamTest, ReFreshStreamsTheChangedRowsAndTheStatementIsSentOnce) {
    Exec("create table n (k int4, naziv text, cena numeric(10,2))");
    Exec("insert into n select i, 'red ' || i, i * 0.5 from generate_series(1, 1200) i");
    Exec("create table d (k int4)");
    Exec("insert into d values (0)");
    // Fails on the row whose k equals d.k; 0 is never reached.
    const std::string sql =
        "select k, naziv, cena, 1/(k - (select k from d)) as q from n order by k";
    std::vector<std::string> sent;
    conn->SetObserver([&](const std::string& s) { sent.push_back(s); });
    auto t = TPgTable::New(conn, sql);
    t->Create();
    Recorder view;
    t->RegisterEvent.push_back(&view);
    // Create sent the query exactly once.
    EXPECT_EQ(sent, std::vector<std::string>{sql});
    EXPECT_EQ(t->RowCount(), 1200);
    const std::string structure = StructureText(*t);
    EXPECT_EQ(structure, "k N 1 0|naziv M 5 0|cena N 4 2|q N 1 0|RecId N 10 0");

    Exec("delete from n where k % 3 = 0");
    Exec("update n set naziv = 'novo ' || k where k % 5 = 0");
    Exec("insert into n values (5000, 'kraj', null)");
    t->IndexOn("cena", "DESCENDING");
    sent.clear();
    t->ReFresh();
    EXPECT_EQ(sent, std::vector<std::string>{sql});
    EXPECT_EQ(view.ops, std::vector<long long>{relata::kOpReFresh});
    // The reload drops the descending index set just before it.
    EXPECT_EQ(t->IndexColumn(), 0);
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->RowCount(), 801);
    EXPECT_EQ(StructureText(*t), structure);  // a reload keeps the columns Create made
    EXPECT_TRUE(boxes.Messages().empty());
    ExpectSameAsWholeResult(*t, sql);

    // Failing halfway through: empty, one box, the columns kept.
    Exec("update d set k = 700");
    view.ops.clear();
    t->ReFresh();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Result:7");
    EXPECT_EQ(conn->LastFailure().sqlState, "22012");
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_EQ(t->StoredRows(), 1);
    EXPECT_EQ(StructureText(*t), structure);
    // A failed reload still reports exactly one ReFresh event.
    EXPECT_EQ(view.ops, std::vector<long long>{relata::kOpReFresh});
    EXPECT_EQ(relata::PGGET(conn, "select 3::int4"), Value(3));
}

// --- the connection's side ---------------------------------------------------------------

TEST_F(StreamTest, PartsComeRowByRowInOneResultPerStatement) {
    struct Part {
        long rows, cols;
        bool restart, sameObject;
        bool operator==(const Part&) const = default;
    };
    std::vector<Part> parts;
    const TResult* previous = nullptr;
    std::vector<std::string> sent;
    conn->SetObserver([&](const std::string& s) { sent.push_back(s); });
    const std::string sql =
        "select i as b from generate_series(1, 3) i; select 'a' as x; do $$begin end$$";
    // The reader receives each part and whether it starts a new statement's result.
    ASSERT_TRUE(conn->ExecStream(sql, [&](TResult& part, bool restart) {
        parts.push_back({part.rows, part.cols, restart, &part == previous});
        previous = &part;
    }));
    // The first statement gives its three rows one at a time and then an empty closing part, all
    // in one reused object. The second gives one row and a closing part in a new object. The do
    // block gives a single part without columns.
    const std::vector<Part> want = {
        {1, 1, true, false}, {1, 1, false, true}, {1, 1, false, true}, {0, 1, false, true},
        {1, 1, true, false}, {0, 1, false, true}, {0, 0, true, false},
    };
    EXPECT_EQ(parts, want);
    EXPECT_EQ(sent, std::vector<std::string>{sql});
    ASSERT_TRUE(conn->Result);
    // The connection's Result is the same object the reader last saw.
    EXPECT_EQ(conn->Result.get(), previous);  // the last part stays as the result
    EXPECT_EQ(conn->Result->ResultStatus(), 1);
    EXPECT_EQ(boxes.Pointer(), (std::vector<bool>{true, false}));
}

TEST_F(StreamTest, AReaderThatThrowsLeavesTheConnectionUsable) {
    long seen = 0;
    EXPECT_THROW(conn->ExecStream("select i from generate_series(1, 5000) i",
                                  [&](TResult&, bool) {
                                      if (++seen == 10) throw std::runtime_error("stop");
                                  }),
                 std::runtime_error);
    // Exactly ten calls: no row was handed on after the throw.
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(lPgReady, Value(true));
    EXPECT_EQ(boxes.Pointer(), (std::vector<bool>{true, false}));
    // The connection took the rest of the 5000 rows and answers the next statement.
    EXPECT_EQ(relata::PGGET(conn, "select 4::int4"), Value(4));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(StreamTest, TheClientLibraryHoldsOneRowAtATime) {
    const std::string sql = "select i, repeat('x', 100) || i as t from generate_series(1, 20000) i";
    // The whole result, held at once.
    std::size_t before = vt::HeapInUse();
    std::shared_ptr<TResult> whole = relata::PGUSE(conn, sql);
    // The signed difference keeps a shrinking heap from wrapping around to a huge number.
    const long long wholeBytes = (long long)vt::HeapInUse() - (long long)before;
    ASSERT_EQ(whole->rows, 20000);
    relata::PGCLOSE(whole);
    whole.reset();
    // The connection's Result also holds the whole result, so both owners are released before the
    // streamed measurement starts.
    conn->Result.reset();
    ASSERT_GT(wholeBytes, 20000LL * 100);

    // Streamed, the rows kept nowhere: the heap never grows by more than a few rows.
    before = vt::HeapInUse();
    long long peak = 0;
    long rows = 0;
    ASSERT_TRUE(conn->ExecStream(sql, [&](TResult& part, bool) {
        rows += part.rows;
        // Measured on each part, so the peak covers the whole stream.
        peak = std::max(peak, (long long)vt::HeapInUse() - (long long)before);
    }));
    EXPECT_EQ(rows, 20000);
    // Streaming must stay below a twentieth of what the whole result took.
    EXPECT_LT(peak, wholeBytes / 20) << "whole result " << wholeBytes;
}

}  // namespace
