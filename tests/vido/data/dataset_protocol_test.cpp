// The data-set protocol, run against both data sets: the database data set TPgTable (on a
// real table, read back through an SQL template) and the in-memory THash. Columns 1-4 are
// the same in both (sifra, naziv, cena, stt); TPgTable adds oid and RecId behind them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "relata/dataset.h"
#include "relata/dsexpr.h"
#include "relata/tpgtable.h"
#include "tests/support/relatatest.h"
#include "vido/data/thash.h"
#include "vido/data/tquery.h"

namespace {

using rt::Value;

// Names in an order that differs from the codes, so sorting shows.
const char* const kNames[] = {"J", "C", "A", "H", "B", "E", "I", "D", "G", "F"};

// Records the state a view sees inside HandleEvent.
struct Seen {
    long event, op, rows, recNo;
    bool eof;
};

class RecordingView : public relata::DataSetView {
public:
    explicit RecordingView(relata::DataSet* ds) : ds_(ds) {}
    void HandleEvent(long nEvent, const Value& mp1, const Value&) override {
        seen.push_back({nEvent, long(mp1.Int()), ds_->RowCount(), ds_->RecNo(), ds_->Eof()});
    }
    std::vector<Seen> seen;

private:
    relata::DataSet* ds_;
};

class DataSetProtocol : public vt::RelataTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Pg() const { return GetParam(); }

    void SetUp() override {
        if (!Pg()) return;  // the in-memory table needs no database
        vt::RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "create table ds_t (oid oid not null default nextval('public.row_oid_seq')::oid"
            " unique, sifra int4, naziv text, cena numeric(10,2), stt bool)");
    }
    void TearDown() override {
        ds.reset();
        if (Pg()) vt::RelataTest::TearDown();
    }

    // A data set of n rows: sifra 1..n, naziv from kNames, cena sifra * 1.5, stt sifra even.
    relata::DataSet& Make(int n) {
        if (Pg()) {
            for (int i = 1; i <= n; ++i)
                Exec("insert into ds_t (sifra, naziv, cena, stt) values (" + std::to_string(i) +
                     ", '" + kNames[i - 1] + "', " + std::to_string(i * 1.5) + ", " +
                     (i % 2 == 0 ? "true" : "false") + ")");
            auto q = vido::TQuery::New();
            q->Query =
                "select sifra, naziv, cena, stt, oid from ds_t where true #OID order by sifra";
            auto t = relata::TPgTable::New(conn, Value(q), "public.ds_t");
            t->Create();
            ds = t;
        } else {
            Value structure =
                Value::List({Value::List({"SIFRA", "N", 5, 0}), Value::List({"NAZIV", "C", 30, 0}),
                             Value::List({"CENA", "N", 10, 2}), Value::List({"STT", "L", 1, 0})});
            Value rows = Value::NewArray();
            for (int i = 1; i <= n; ++i)
                rows.Push(Value::List({i, kNames[i - 1], Value::Num(i * 1.5, 2), i % 2 == 0}));
            auto h = vido::THash::New(structure, rows);
            h->Create();
            ds = h;
        }
        return *ds;
    }

    // The sifra column of every stored row, in the present order.
    std::vector<long> Codes() const {
        std::vector<long> out;
        for (long r = 1; r <= ds->RowCount(); ++r) out.push_back(long(ds->Cell(r, 1).Int()));
        return out;
    }

    static Value Row(int sifra, const char* naziv) {
        return Value::List({sifra, naziv, Value::Num(1.25, 2), true});
    }
    static Value Fields() { return Value::List({"sifra", "naziv", "cena", "stt"}); }

    std::shared_ptr<relata::DataSet> ds;
};

TEST_P(DataSetProtocol, CursorMovesAsTheTableSays) {
    auto& d = Make(10);
    EXPECT_EQ(d.RowCount(), 10);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Bof());
    EXPECT_FALSE(d.Eof());

    struct Case {
        long start;
        long skip;
        long moved, recNo;
        bool bof, eof;
    };
    const Case cases[] = {
        {8, 5, 2, 10, false, true},  {3, -20, -2, 1, true, false}, {4, 3, 3, 7, false, false},
        {10, 1, 0, 10, false, true}, {1, -1, 0, 1, true, false},   {5, 0, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        d.GoTo(c.start);
        EXPECT_EQ(d.Skip(c.skip), c.moved) << c.start << " " << c.skip;
        EXPECT_EQ(d.RecNo(), c.recNo) << c.start << " " << c.skip;
        EXPECT_EQ(d.Bof(), c.bof) << c.start << " " << c.skip;
        EXPECT_EQ(d.Eof(), c.eof) << c.start << " " << c.skip;
        EXPECT_TRUE(d.Found());
    }

    d.GoTo(5);
    d.GoTo(0);  // as GoTop
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Bof());
    d.GoTo(11);  // as GoBottom
    EXPECT_EQ(d.RecNo(), 10);
    EXPECT_TRUE(d.Eof());
    EXPECT_FALSE(d.Bof());
    d.GoTo(4);
    EXPECT_FALSE(d.Bof());
    EXPECT_FALSE(d.Eof());

    // A walk forward and one backward each visit every row once.
    std::vector<long> forward, backward;
    for (d.GoTop(); !d.Eof(); d.Skip()) forward.push_back(long(d.Get("sifra").Int()));
    for (d.GoBottom(); !d.Bof(); d.Skip(-1)) backward.push_back(long(d.Get("SIFRA").Int()));
    EXPECT_EQ(forward, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(backward, (std::vector<long>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

    EXPECT_EQ(d.GoPosition(50), 5);
    EXPECT_EQ(d.RecNo(), 5);
    EXPECT_EQ(d.GoPosition(-30), 1);  // clamped onto a row
    EXPECT_EQ(d.GoPosition(250), 10);
    d.GoTo(3);
    EXPECT_EQ(d.Position(), 30);
}

TEST_P(DataSetProtocol, PositionOfRowOneOfThreeIs33) {
    auto& d = Make(3);
    EXPECT_EQ(d.Position(), 33);
}

TEST_P(DataSetProtocol, EmptySetKeepsTheBlankRow) {
    auto& d = Make(0);
    EXPECT_TRUE(d.IsCreated());
    EXPECT_TRUE(d.Empty());
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Eof());
    EXPECT_TRUE(d.Bof());
    EXPECT_FALSE(d.Found());
    EXPECT_TRUE(d.GetRow().IsNil());
    EXPECT_EQ(d.Skip(3), 0);
    EXPECT_EQ(d.StoredRows(), 1);
    EXPECT_EQ(d.Get("naziv"), Value(""));
    EXPECT_EQ(d.Get("sifra"), Value(0));
    EXPECT_TRUE(d.Get("stt").IsNil());  // logical: NIL, though the blank row holds false
    EXPECT_EQ(d.Block(1).Call(), Value(0));
    EXPECT_EQ(d.ImgBlock(4).Call(), Value(20));  // the blank row's false
    EXPECT_EQ(d.Position(), 0);
    EXPECT_EQ(d.GoPosition(50), 0);
    EXPECT_EQ(d.Skipper(10), 0);

    d.SetNoIVar("naziv", "X");  // nothing to change
    EXPECT_EQ(d.Cell(1, 2), d.RowAt(1)[1]);
    EXPECT_NE(d.Cell(1, 2), Value("X"));

    // Seek scans the stored blank row: its key value is found.
    EXPECT_TRUE(d.Seek(Value(0)));
    EXPECT_TRUE(d.Found());
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_EQ(d.RecNo(), 1);
}

TEST_P(DataSetProtocol, UnknownColumnsReadAsNilText) {
    for (int n : {3, 0}) {
        SCOPED_TRACE(n);
        if (Pg()) Exec("delete from ds_t");
        auto& d = Make(n);
        for (const Value& key : {Value("nema"), Value(0), Value(99), Value(-1), Value()})
            EXPECT_EQ(d.Get(key), Value("NIL")) << key.ToText();
        EXPECT_EQ(d.GetNoIVar("nema"), Value("NIL"));
        EXPECT_EQ(d.ColPos("nema"), 0);
        EXPECT_EQ(d.ColName(99), "");
    }
}

TEST_P(DataSetProtocol, ColumnsByNameIgnoreCase) {
    auto& d = Make(3);
    d.GoTo(2);
    for (const char* name : {"naziv", "NAZIV", "Naziv"}) {
        EXPECT_EQ(d.Get(name), Value("C")) << name;
        EXPECT_EQ(d.GetNoIVar(name), Value("C")) << name;
    }
    EXPECT_EQ(d.Get(3), Value::Num(3, 2));
    EXPECT_EQ(d.Get(Value(2)), Value("C"));
    EXPECT_EQ(d.GetField("cena"), Value(3.0));
    EXPECT_EQ(d.ColPos("CENA"), 3);

    // A member write changes memory only: no event.
    RecordingView view(&d);
    d.RegisterEvent.push_back(&view);
    d.SetNoIVar("Naziv", "Z");
    EXPECT_EQ(d.Get("naziv"), Value("Z"));
    EXPECT_EQ(d.GetRow()[2], Value("Z"));
    EXPECT_TRUE(view.seen.empty());

    // GetRow is the live row.
    d.GetRow().Set(2, "Y");
    EXPECT_EQ(d.Get("naziv"), Value("Y"));

    // Blocks follow the cursor; ImgBlock maps a logical to its bitmap number.
    Value name = d.Block(2);
    Value flag = d.ImgBlock(4);
    d.GoTo(1);
    EXPECT_EQ(name.Call(), Value("J"));
    EXPECT_EQ(flag.Call(), Value(20));
    d.GoTo(2);
    EXPECT_EQ(flag.Call(), Value(21));
    EXPECT_EQ(d.ImgBlock(4, 1, 2, 3).Call(), Value(2));
}

TEST_P(DataSetProtocol, IndexOnSortsAndSeekFindsExactly) {
    auto& d = Make(10);
    // A fresh data set searches column 1.
    EXPECT_EQ(d.Idx, 1);
    d.GoTo(7);
    EXPECT_TRUE(d.Seek(Value(3)));
    EXPECT_EQ(d.RecNo(), 3);
    EXPECT_FALSE(d.Bof());
    EXPECT_FALSE(d.Seek(Value(99)));
    EXPECT_EQ(d.RecNo(), 3);  // stays
    EXPECT_FALSE(d.Found());

    EXPECT_EQ(d.IndexOn("Naziv"), 2);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Bof());
    EXPECT_EQ(Codes(), (std::vector<long>{3, 5, 2, 8, 6, 10, 9, 4, 7, 1}));  // A B C ... J
    EXPECT_EQ(d.IndexColumn(), 2);
    EXPECT_FALSE(d.IndexDescending());

    EXPECT_TRUE(d.Seek(Value("D")));
    EXPECT_EQ(d.Get("sifra"), Value(8));
    EXPECT_FALSE(d.Seek(Value("d")));   // letter case counts
    EXPECT_FALSE(d.Seek(Value("D ")));  // so does length
    EXPECT_FALSE(d.Seek(Value(8)));     // and the kind
    EXPECT_EQ(d.Get("sifra"), Value(8));

    EXPECT_EQ(d.IndexOn("naziv", "des"), 2);
    EXPECT_EQ(Codes(), (std::vector<long>{1, 7, 4, 9, 10, 6, 8, 2, 5, 3}));
    EXPECT_TRUE(d.IndexDescending());
    EXPECT_EQ(d.IndexOn(Value(3), "DESCENDING"), 3);  // by number
    EXPECT_EQ(Codes(), (std::vector<long>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

    // Back to the order the rows came in: TPgTable by its RecId, THash has no such column.
    boxes.Clear();
    const long back = d.IndexOn("RecId", "asc");
    if (Pg()) {
        EXPECT_EQ(back, 6);
        EXPECT_EQ(Codes(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    } else {
        EXPECT_EQ(back, 0);
        EXPECT_EQ(Codes(), (std::vector<long>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    }

    // A column that does not exist: no key, order and cursor kept, Seek complains.
    d.GoTo(4);
    const std::vector<long> before = Codes();
    EXPECT_EQ(d.IndexOn("nema"), 0);
    EXPECT_EQ(d.Idx, 0);
    EXPECT_EQ(Codes(), before);
    EXPECT_EQ(d.RecNo(), 4);
    EXPECT_EQ(d.IndexOn(Value(0)), 0);
    const bool found = d.Found();
    boxes.Clear();
    EXPECT_EQ(d.Seek(Value(1)), found);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Nema aktivnog indeksa u DataSet-u !");
    if (Pg()) {
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    }
}

// The total of one Sum as {value, decimals}.
std::pair<double, int> Total(relata::DataSet& d, const char* expr, const char* cond = ".T.") {
    const Value out = relata::DsAggregate(d, Value(expr), Value(cond), false);
    if (out.Size() != 1) return {-1, -1};
    const Value total = out[1][2];
    return {total.Double(), total.Decimals()};
}

// Seek and Sum read typed copies of number columns: every change the data set makes, and
// one a caller makes in a row itself and reports, is seen by the next scan.
TEST_P(DataSetProtocol, ScansSeeEveryChange) {
    auto& d = Make(10);
    d.Idx = 3;  // cena
    EXPECT_TRUE(d.Seek(Value::Num(4.5, 2)));
    EXPECT_EQ(d.RecNo(), 3);
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(82.5, 2));

    d.SetNoIVar("cena", Value::Num(100, 2));  // in memory only
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(178.0, 2));
    EXPECT_FALSE(d.Seek(Value::Num(4.5, 2)));
    EXPECT_TRUE(d.Seek(Value::Num(100, 2)));
    EXPECT_EQ(d.RecNo(), 3);

    d.GoTo(5);
    ASSERT_TRUE(d.Update(Value::List({"cena"}), Value::List({Value::Num(1, 2)})));
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(171.5, 2));
    EXPECT_EQ(Total(d, "::cena", "::sifra > 4"), std::make_pair(61.0, 2));
    ASSERT_TRUE(d.Append(Fields(), Row(11, "K")));
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(172.75, 2));
    EXPECT_TRUE(d.Seek(Value::Num(1.25, 2)));
    EXPECT_EQ(d.Get("sifra"), Value(11));
    d.GoTo(1);
    ASSERT_EQ(d.Get("sifra"), Value(1));
    ASSERT_TRUE(d.Delete());
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(171.25, 2));
    EXPECT_EQ(Total(d, "::cena", "::sifra > 4"), std::make_pair(62.25, 2));

    EXPECT_EQ(d.IndexOn("cena", "des"), 3);
    EXPECT_TRUE(d.Seek(Value::Num(1, 2)));
    EXPECT_EQ(d.RecNo(), 10);  // 100, 15, 13.5 ... 3, 1.25 and 1 last
    d.GoTop();
    const Value row = d.GetRow();  // the row holding 100
    (*row.Arr())[2] = Value::Num(0, 2);
    d.Touched();
    EXPECT_EQ(Total(d, "::cena"), std::make_pair(71.25, 2));
    EXPECT_FALSE(d.Seek(Value::Num(100, 2)));
}

// Sums with a condition run a block of rows at a time and give what the row-by-row walk
// gives; what the blocks do not take (a logical column, a division by zero in the block)
// is walked row by row.
TEST_P(DataSetProtocol, ConditionalSumsByBlocks) {
    auto& d = Make(10);
    double quotients = 0;
    for (int i = 2; i <= 10; ++i) quotients += i * 1.5 / (i - 1);
    struct Case {
        const char* expr;
        const char* cond;
        double total;
        int decimals;
    };
    const Case cases[] = {
        {"::cena", "::sifra > 5", 60, 2},
        {"::cena * 2 - ::sifra", "::sifra >= 3 .AND. ::sifra < 5", 14, 2},
        {"::cena / ::sifra", ".NOT. ::sifra == 1", 13.5, 2},
        {"-::sifra", "::stt .OR. ::sifra = 1", -31, 0},
        {"::cena / (::sifra - 1)", "::sifra > 1", quotients, 2},
        {"::sifra % 4", "::cena <= 6", 1 + 2 + 3 + 0, 0},
        {"::cena", "::sifra > 99", 0, 0},
    };
    boxes.Clear();
    for (const Case& c : cases) {
        const auto [total, decimals] = Total(d, c.expr, c.cond);
        EXPECT_DOUBLE_EQ(total, c.total) << c.expr << " / " << c.cond;
        EXPECT_EQ(decimals, c.decimals) << c.expr << " / " << c.cond;
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_P(DataSetProtocol, ViewsSeeTheFinalStateOfEveryChange) {
    auto& d = Make(3);
    RecordingView view(&d);
    d.RegisterEvent.push_back(&view);

    // After each change the view saw exactly what the data set shows once the call returns.
    auto check = [&](long op, const char* what) {
        ASSERT_EQ(view.seen.size(), 1u) << what;
        const Seen& s = view.seen[0];
        EXPECT_EQ(s.event, relata::kDataSetEvent) << what;
        EXPECT_EQ(s.op, op) << what;
        EXPECT_EQ(s.rows, d.RowCount()) << what;
        EXPECT_EQ(s.recNo, d.RecNo()) << what;
        EXPECT_EQ(s.eof, d.Eof()) << what;
        view.seen.clear();
    };

    d.GoTo(2);
    ASSERT_TRUE(d.Append(Fields(), Row(11, "K")));
    check(relata::kOpAppend, "append");
    EXPECT_EQ(d.RowCount(), 4);
    EXPECT_EQ(d.RecNo(), 4);
    EXPECT_TRUE(d.Eof());
    EXPECT_EQ(d.Get("naziv"), Value("K"));

    d.GoTo(2);
    ASSERT_TRUE(d.Update(Value::List({"naziv"}), Value::List({"Q"})));
    check(relata::kOpUpdate, "update");
    EXPECT_EQ(d.RecNo(), 2);
    EXPECT_EQ(d.Get("naziv"), Value("Q"));
    EXPECT_EQ(d.Get("sifra"), Value(2));

    ASSERT_TRUE(d.Delete());
    check(relata::kOpDelete, "delete");
    EXPECT_EQ(d.RowCount(), 3);
    EXPECT_EQ(d.Get("sifra"), Value(3));  // the row that followed

    d.GoTo(2);
    d.ReFreshCurrent();
    check(relata::kOpReFreshCurrent, "refresh current");
    EXPECT_EQ(d.RecNo(), 2);

    d.ReFresh();
    check(relata::kOpReFresh, "refresh");

    ASSERT_TRUE(d.Zap());
    check(relata::kOpZap, "zap");
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_TRUE(d.Eof());
    EXPECT_TRUE(d.Bof());
    EXPECT_FALSE(d.Found());

    // Appending to the emptied set starts from the blank row again.
    ASSERT_TRUE(d.Append(Fields(), Row(12, "L")));
    check(relata::kOpAppend, "append after zap");
    EXPECT_EQ(d.RowCount(), 1);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Eof());
    EXPECT_EQ(d.StoredRows(), 1);

    // A view registered twice is called twice; none registered: nothing happens.
    d.RegisterEvent.push_back(&view);
    d.SendEvent(relata::kOpReFresh);
    EXPECT_EQ(view.seen.size(), 2u);
    d.RegisterEvent.clear();
    d.SendEvent(relata::kOpReFresh);
    EXPECT_EQ(view.seen.size(), 2u);
}

TEST_P(DataSetProtocol, DeleteKeepsTheCursorOnARow) {
    struct Case {
        long at;
        std::vector<long> left;
        long recNo;
        long sifra;
    };
    const Case cases[] = {{2, {1, 3}, 2, 3}, {3, {1, 2}, 2, 2}, {1, {2, 3}, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        if (Pg()) Exec("delete from ds_t");
        auto& d = Make(3);
        RecordingView view(&d);
        d.RegisterEvent.push_back(&view);
        d.GoTo(c.at);
        ASSERT_TRUE(d.Delete());
        EXPECT_EQ(Codes(), c.left);
        EXPECT_EQ(d.RecNo(), c.recNo);
        EXPECT_EQ(d.Get("sifra"), Value(c.sifra));
        ASSERT_EQ(view.seen.size(), 1u);
        EXPECT_EQ(view.seen[0].op, relata::kOpDelete);
        d.RegisterEvent.clear();
    }

    // The only row: the empty state; then Delete is refused without a word.
    if (Pg()) Exec("delete from ds_t");
    auto& d = Make(1);
    RecordingView view(&d);
    d.RegisterEvent.push_back(&view);
    ASSERT_TRUE(d.Delete());
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_TRUE(d.Eof());
    EXPECT_TRUE(d.Bof());
    boxes.Clear();
    EXPECT_FALSE(d.Delete());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(view.seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothDataSets, DataSetProtocol, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("TPgTable") : std::string("THash");
                         });

}  // namespace
