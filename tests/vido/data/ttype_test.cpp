/*
 * Tests TType, a record of ordered name/value pairs. Names are stored upper-cased and looked up
 * without regard to case, but blanks in a name count. ExpectPairs checks every test's result
 * twice: once through the indexed accessors and once through the 1-based pair list that GetData
 * returns. The tests show that writes replace the first matching pair in place and keep order,
 * that SetData keeps duplicate names while Append merges them, that malformed pairs are skipped,
 * and that array values are shared while the returned pairs are fresh lists.
 */
#include "vido/data/ttype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::Value;
using vido::TType;

struct Expected {
    std::string name;
    Value value;
};

// The record's pairs, checked in order (and through GetData, which must list the same).
void ExpectPairs(const TType& rec, const std::vector<Expected>& want) {
    // This ASSERT returns from the helper before any indexing if the sizes differ, so the loop
    // cannot read past the end.
    ASSERT_EQ(rec.Size(), want.size());
    Value data = rec.GetData();
    ASSERT_EQ(data.Size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rec.NameAt(i), want[i].name) << i;
        EXPECT_TRUE(rec.ValueAt(i) == want[i].value) << i << ": " << rec.ValueAt(i).ToText();
        // The list from GetData is 1-based, with the name at [1] and the value at [2] of each
        // pair.
        EXPECT_EQ(data[i + 1][1].Text(), want[i].name) << i;
        EXPECT_TRUE(data[i + 1][2] == want[i].value) << i;
    }
}

TEST(TType, NamesIgnoreCaseButNotBlanks) {
    TType rec;
    // Reading a missing name gives nil and adds no pair.
    EXPECT_TRUE(rec.GetNoIVar("Pos_Driver").IsNil());
    EXPECT_EQ(rec.Size(), 0u);  // reading adds nothing
    rec.SetNoIVar("Pos_Driver", "FpTest");
    EXPECT_EQ(rec.GetNoIVar("POS_DRIVER").Text(), "FpTest");
    EXPECT_EQ(rec.GetNoIVar("pos_driver").Text(), "FpTest");
    EXPECT_TRUE(rec.GetNoIVar("pos_driver ").IsNil());
    rec.SetNoIVar("pos_driver ", 1);
    // The name that ends in a blank is its own pair, upper-cased with the blank kept.
    ExpectPairs(rec, {{"POS_DRIVER", "FpTest"}, {"POS_DRIVER ", 1}});
}

TEST(TType, WritingKeepsOrderAndNil) {
    TType rec;
    rec.SetNoIVar("a", 1);
    rec.SetNoIVar("b", 2);
    rec.SetNoIVar("A", 3);
    rec.SetNoIVar("b", Value());
    // Writing "A" replaces "a" at its first position. Writing nil keeps the pair with a nil value
    // instead of removing it.
    ExpectPairs(rec, {{"A", 3}, {"B", Value()}});
}

TEST(TType, SetDataKeepsDuplicatesAndLookupsFindTheFirst) {
    TType rec;
    // SetData keeps both pairs even though their names match; the lookup returns the first one.
    rec.SetData(Value::List({Value::List({"a", 1}), Value::List({"A", 2})}));
    EXPECT_EQ(rec.GetNoIVar("A").Int(), 1);
    rec.SetNoIVar("A", 3);
    ExpectPairs(rec, {{"A", 3}, {"A", 2}});
}

TEST(TType, AppendMergesByName) {
    TType rec;
    // Append merges by name, so the second "A" replaces the first.
    rec.Append(Value::List({Value::List({"a", 1}), Value::List({"A", 2})}));
    ExpectPairs(rec, {{"A", 2}});

    TType b;
    b.SetNoIVar("b", "x");
    b.SetNoIVar("a", 9);
    rec.SetNoIVar("c", true);
    rec.Append(b.GetData());
    // A name that already exists is updated in place, and new names go to the end.
    ExpectPairs(rec, {{"A", 9}, {"C", true}, {"B", "x"}});
}

TEST(TType, EmptyArgumentsAndMalformedPairs) {
    TType rec;
    rec.SetNoIVar("x", 1);
    rec.Append(Value());
    ExpectPairs(rec, {{"X", 1}});
    // An entry that is not a list and a pair whose name is not text are skipped. A one-member pair
    // is added with a nil value.
    rec.Append(Value::List({Value(5), Value::List({7, 1}), Value::List({"y"})}));
    ExpectPairs(rec, {{"X", 1}, {"Y", Value()}});
    // Both nil and an empty array clear the record.
    rec.SetData(Value());
    EXPECT_EQ(rec.Size(), 0u);
    rec.SetNoIVar("x", 1);
    rec.SetData(Value::NewArray());
    EXPECT_EQ(rec.Size(), 0u);
}

TEST(TType, GetDataPrefixesWithoutChangingTheRecord) {
    TType rec;
    rec.SetNoIVar("iznos", 100);
    Value dok = rec.GetData("DOK.");
    ASSERT_EQ(dok.Size(), 1u);
    EXPECT_EQ(dok[1][1].Text(), "DOK.IZNOS");
    EXPECT_EQ(dok[1][2].Int(), 100);
    // The prefix is added exactly as given, without upper-casing, and the record itself stays
    // unchanged.
    EXPECT_EQ(rec.GetData("dok.")[1][1].Text(), "dok.IZNOS");  // prefix taken as given
    ExpectPairs(rec, {{"IZNOS", 100}});
}

TEST(TType, CopiedRowNamesComeUpperCased) {
    // A database row's pairs come in lower case.
    TType rec;
    rec.SetData(Value::List({Value::List({"pos_driver", "FpGaleb"}), Value::List({"kid", "001"})}));
    TType copy;
    // Names in lower case are upper-cased when SetData copies them in; the copy has its own pairs,
    // so changing it leaves rec unchanged.
    copy.SetData(rec.GetData());
    copy.SetNoIVar("kid", "002");
    ExpectPairs(copy, {{"POS_DRIVER", "FpGaleb"}, {"KID", "002"}});
    EXPECT_EQ(rec.Get("kid").Text(), "001");  // its own pair list
}

TEST(TType, ArraysAreSharedPairsAreNot) {
    TType rec;
    Value arr = Value::List({1, 2});
    rec.SetNoIVar("stavke", arr);
    Value data = rec.GetData();
    // The array is held by reference, so changing it through the returned data changes the record
    // and the original variable.
    data[1][2].Set(1, 10);  // change the shared array
    EXPECT_EQ(rec.Get("STAVKE")[1].Int(), 10);
    EXPECT_EQ(arr[1].Int(), 10);
    // GetData returns new pair lists, so replacing or changing them never reaches the record.
    data.Set(1, Value::List({"STAVKE", 0}));  // replace the returned pair
    data[1].Set(2, 5);
    EXPECT_TRUE(rec.Get("STAVKE") == arr);
    rec.GetData()[1].Set(2, "changed");  // change a returned pair
    EXPECT_TRUE(rec.Get("STAVKE") == arr);
}

TEST(TType, IsAnObjectByClassName) {
    Value v = TType::New();
    EXPECT_EQ(v.Kind(), 'O');
    EXPECT_EQ(v.Obj()->ClassName(), "TType");
    // The pair is stored by name only; it does not set any member of the object.
    v.Obj()->SetNoIVar("Data", 1);  // a name like a member is still just a pair
    EXPECT_EQ(v.Obj()->GetNoIVar("DATA").Int(), 1);
}

}  // namespace
