// THash: kind checks of Append and Update, the blank row from the structure, copies of the
// caller's arrays, and what its particular operations send.
#include <gtest/gtest.h>

#include <vector>

#include "relata/dataset.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/thash.h"

namespace rt {
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.Kind() << ":" << v.ToText(); }
}  // namespace rt

namespace {

using rt::Value;
using vido::THash;

class Ops : public relata::DataSetView {
public:
    void HandleEvent(long, const Value& mp1, const Value&) override { seen.push_back(mp1.Int()); }
    std::vector<long long> seen;
};

// The device-articles table: code, name, tax group, price, selection mark.
class THashTest : public ::testing::Test {
protected:
    void SetUp() override {
        structure = Value::List(
            {Value::List({"SIFRA", "N", 5, 0, 0}), Value::List({"NAZIV", "C", 30, 0, ""}),
             Value::List({"TARIFA", "N", 1, 0, 0}), Value::List({"CENA", "N", 10, 2, 0}),
             Value::List({"STT", "L", 1, 0, false})});
        h = THash::New(structure);
        h->Create();
        h->RegisterEvent.push_back(&ops);
    }
    static Value Fields() { return Value::List({"sifra", "naziv", "tarifa", "cena"}); }

    Value structure;
    std::shared_ptr<THash> h;
    Ops ops;
    vt::MessageRecorder boxes;
};

TEST_F(THashTest, FreshTableShowsItsBlankRow) {
    EXPECT_TRUE(h->IsCreated());
    EXPECT_EQ(h->Get("NAZIV"), Value(""));
    EXPECT_TRUE(h->Get("STT").IsNil());
    EXPECT_EQ(h->ImgBlock(5).Call(), Value(20));
    EXPECT_EQ(h->ColName(2), "NAZIV");
    EXPECT_EQ(h->StoredRows(), 1);  // the blank row itself
    EXPECT_EQ(h->RowAt(1)[4], Value(false));
}

TEST_F(THashTest, AppendChecksEveryKind) {
    ASSERT_TRUE(h->Append(Fields(), Value::List({1, "TEST ARTIKAL", 2, 120})));
    EXPECT_EQ(h->RowCount(), 1);
    EXPECT_EQ(h->RecNo(), 1);
    EXPECT_TRUE(h->Eof());
    EXPECT_EQ(h->Get("STT"), Value(false));
    EXPECT_EQ(ops.seen, (std::vector<long long>{1}));
    const Value data = h->GetData();
    ASSERT_EQ(data.Size(), 5u);
    const char* names[] = {"SIFRA", "NAZIV", "TARIFA", "CENA", "STT"};
    const Value values[] = {1, "TEST ARTIKAL", 2, 120, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(data[i + 1][1], Value(names[i]));
        EXPECT_EQ(data[i + 1][2], values[i]);
    }

    // A wrong kind: one message however many values are wrong; nothing changes.
    struct Case {
        Value values;
    };
    const Case wrong[] = {{Value::List({1, "X", 2, "120"})},
                          {Value::List({"1", "X", 2, "120"})},
                          {Value::List({1, Value(), 2, 120})}};
    for (const Case& c : wrong) {
        boxes.Clear();
        EXPECT_FALSE(h->Append(Fields(), c.values));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "Pogresna struktura podataka !");
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    }
    EXPECT_EQ(h->RowCount(), 1);
    EXPECT_EQ(ops.seen.size(), 1u);

    // A name the table lacks is skipped.
    EXPECT_TRUE(h->Append(Value::List({"sifra", "jm"}), Value::List({2, "kom"})));
    EXPECT_EQ(h->RowCount(), 2);
    EXPECT_EQ(h->Get("naziv"), Value(""));
}

TEST_F(THashTest, UpdateIsAllOrNothing) {
    EXPECT_FALSE(h->Update(Value::List({"naziv"}), Value::List({"X"})));  // no row yet
    EXPECT_TRUE(ops.seen.empty());
    EXPECT_EQ(h->RowAt(1)[1], Value(""));  // the blank row stays blank

    ASSERT_TRUE(h->Append(Fields(), Value::List({1, "STARO", 2, 120})));
    ops.seen.clear();
    EXPECT_FALSE(h->Update(Value::List({"naziv", "cena"}), Value::List({"NOVO", "5"})));
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(h->Get("naziv"), Value("STARO"));
    EXPECT_TRUE(ops.seen.empty());

    ASSERT_TRUE(h->Update(Value::List({"naziv", "cena"}), Value::List({"NOVO", 5})));
    EXPECT_EQ(h->Get("naziv"), Value("NOVO"));
    EXPECT_EQ(h->Get("cena"), Value(5));
    EXPECT_EQ(ops.seen, (std::vector<long long>{2}));
}

TEST_F(THashTest, MemoColumnsTakeTexts) {
    auto m =
        THash::New(Value::List({Value::List({"OPIS", "M", 10, 0}), Value::List({"B", "B", 0, 0}),
                                Value::List({"O", "O", 0, 0})}));
    m->Create();
    EXPECT_TRUE(m->RowAt(1)[1].IsBlock());  // blank of a block column
    EXPECT_TRUE(m->RowAt(1)[2].IsNil());
    ASSERT_TRUE(m->Append(Value::List({"opis"}), Value::List({"dug tekst"})));
    EXPECT_EQ(m->Get("OPIS"), Value("dug tekst"));
    EXPECT_FALSE(m->Append(Value::List({"opis"}), Value::List({5})));
}

TEST_F(THashTest, CreateCopiesAndRebuilds) {
    Value row = Value::List({7, "A", 1, 10, true});
    Value rows = Value::List({row});
    auto t = THash::New(structure, rows);
    EXPECT_FALSE(t->IsCreated());
    EXPECT_EQ(t->Structure().Arr(), structure.Arr());  // New keeps the structure itself
    t->Create();
    row.Set(2, "B");
    EXPECT_EQ(t->Get("naziv"), Value("A"));
    EXPECT_NE(t->Structure().Arr(), structure.Arr());
    EXPECT_EQ(t->RowCount(), 1);
    EXPECT_EQ(t->Get(1), Value(7));
    EXPECT_TRUE(t->Seek(Value(7)));  // the first column is the key

    t->Create();  // again: the same columns, the same rows
    EXPECT_EQ(t->ColCount(), 5);
    EXPECT_EQ(t->RowCount(), 1);

    // A fifth element is the blank value, taken as it is.
    auto d = THash::New(Value::List({Value::List({"X", "N", 3, 0, "nije broj"})}));
    d->Create();
    EXPECT_EQ(d->RowAt(1)[0], Value("nije broj"));
    EXPECT_EQ(d->Get("x"), Value(0));

    t->Destroy();
    t->Destroy();
    EXPECT_EQ(t->RowCount(), 0);
}

// Rows are appended only after Create: before it there is no blank row to copy, and
// the rows handed to New must survive until Create takes them.
TEST_F(THashTest, AppendBeforeCreateIsRefused) {
    auto t = THash::New(structure, Value::List({Value::List({7, "A", 1, 10, true})}));
    Ops seen;
    t->RegisterEvent.push_back(&seen);
    EXPECT_FALSE(t->Append(Fields(), Value::List({1, "B", 2, 120})));
    EXPECT_TRUE(seen.seen.empty());
    EXPECT_TRUE(boxes.Messages().empty());

    t->Create();
    EXPECT_EQ(t->RowCount(), 1);
    EXPECT_EQ(t->Get("naziv"), Value("A"));
    ASSERT_TRUE(t->Append(Fields(), Value::List({1, "B", 2, 120})));
    EXPECT_EQ(t->Get("naziv"), Value("B"));
    EXPECT_EQ(t->Get("stt"), Value(false));
    EXPECT_EQ(seen.seen, (std::vector<long long>{1}));

    t->Destroy();  // not created again
    EXPECT_FALSE(t->Append(Fields(), Value::List({2, "C", 2, 120})));
    EXPECT_EQ(t->RowCount(), 0);
}

TEST_F(THashTest, RefreshOnlyNotifiesAndZapEmpties) {
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(h->Append(Fields(), Value::List({i, "A", 1, i})));
    h->GoTo(2);
    ops.seen.clear();
    h->ReFresh();
    EXPECT_TRUE(h->ReFreshCurrent().IsNil());
    EXPECT_EQ(h->RecNo(), 2);
    EXPECT_EQ(h->RowCount(), 3);
    EXPECT_EQ(ops.seen, (std::vector<long long>{5, 6}));

    EXPECT_TRUE(h->Zap());
    EXPECT_EQ(h->RowCount(), 0);
    EXPECT_TRUE(h->Eof() && h->Bof());
    EXPECT_FALSE(h->Found());
    EXPECT_TRUE(h->Zap());  // always true
    EXPECT_EQ(ops.seen, (std::vector<long long>{5, 6, 4, 4}));
    ASSERT_TRUE(h->Append(Fields(), Value::List({9, "Z", 1, 1})));
    EXPECT_EQ(h->Get("stt"), Value(false));
}

}  // namespace
