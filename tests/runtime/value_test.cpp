/*
 * Tests rt::Value, the runtime's 16-byte value that holds a kind letter and a payload. Arrays are
 * shared between copies, indexed from 1, and read as nil outside their range. Blocks can be called
 * with argument lists, and objects keep undeclared members by a case-folded name. Tests also check
 * text of every length, numbers with their decimals, dates and tags, and the whole part of a
 * number clamped to the long long range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "runtime/object.h"
#include "runtime/value.h"

using rt::Value;

TEST(Value, KindLetters) {
    EXPECT_EQ(Value().Kind(), 'U');
    EXPECT_EQ(Value("x").Kind(), 'C');
    EXPECT_EQ(Value(1.5).Kind(), 'N');
    EXPECT_EQ(Value(rt::Date()).Kind(), 'D');
    EXPECT_EQ(Value(true).Kind(), 'L');
    EXPECT_EQ(Value::NewArray(2).Kind(), 'A');
    EXPECT_EQ(Value(rt::Block([](std::span<const Value>) { return Value(); })).Kind(), 'B');
    // The empty value of kind M is a text value, and the empty N value reads "0".
    EXPECT_EQ(rt::EmptyOf('M').Kind(), 'C');
    EXPECT_EQ(rt::EmptyOf('N').ToText(), "0");
}

TEST(Value, ArraysAreSharedByReferenceAndOneBased) {
    Value a = Value::List({1, "b", true});
    // Copying the value shares the array, so a Set through b is seen through a.
    Value b = a;
    b.Set(2, "changed");
    EXPECT_EQ(a[2].Text(), "changed");
    EXPECT_TRUE(a[0].IsNil());
    EXPECT_TRUE(a[4].IsNil());
    // Set does not grow the array past its size, while Push does, and b sees the fourth cell too.
    EXPECT_FALSE(a.Set(4, 1));
    a.Push(4);
    EXPECT_EQ(b.Size(), 4u);
}

TEST(Value, BlocksAndText) {
    // A lambda over spans becomes a block value, called here with two arguments.
    Value add([](std::span<const Value> args) { return Value(args[0].Num() + args[1].Num()); });
    EXPECT_EQ(add({2, 3}).ToText(), "5");
    EXPECT_EQ(Value(true).ToText(), ".T.");
    EXPECT_EQ(Value().ToText(), "NIL");
    EXPECT_EQ(Value(rt::Date::FromYmd(2026, 1, 2)).ToText(), "02.01.2026");
    EXPECT_TRUE(Value("a") == Value("a"));
    // Text "1" does not equal the number 1: no conversion happens across kinds.
    EXPECT_FALSE(Value("1") == Value(1));
    EXPECT_EQ(Value::Tagged("x", rt::TextTag::Blob).Tag(), rt::TextTag::Blob);
    EXPECT_EQ(Value::Tagged("x", rt::TextTag::Blob).Kind(), 'C');
}

namespace {
// Object whose undeclared members live in a Members list that folds names to upper case.
class Bag : public rt::Object {
public:
    std::string ClassName() const override { return "Bag"; }
    rt::Value GetNoIVar(std::string_view n) override { return m.Get(n); }
    void SetNoIVar(std::string_view n, const rt::Value& v) override { m.Set(n, v); }
    rt::Members m{rt::Members::Fold::Upper};
};
}  // namespace

TEST(Value, ObjectsReadUndeclaredMembersByName) {
    auto bag = std::make_shared<Bag>();
    Value v(bag);
    EXPECT_EQ(v.Kind(), 'O');
    // The mixed-case name is stored as KLI_SIFRA, and a later lower-case write replaces that
    // member, leaving one.
    v.Obj()->SetNoIVar("Kli_Sifra", "001");
    EXPECT_EQ(v.Obj()->GetNoIVar("KLI_SIFRA").Text(), "001");
    EXPECT_EQ(bag->m.NameAt(0), "KLI_SIFRA");
    v.Obj()->SetNoIVar("kli_sifra", "002");
    EXPECT_EQ(bag->m.Size(), 1u);
    EXPECT_EQ(v.As<Bag>().get(), bag.get());
    EXPECT_TRUE(v.Obj()->GetNoIVar("missing").IsNil());
}

TEST(Value, IsSixteenBytesAndCopiesShareNothingVisible) {
    // The value itself must stay 16 bytes.
    EXPECT_EQ(sizeof(Value), 16u);
    // A copy of a text reads the same and outlives the original.
    auto text = std::make_unique<Value>(std::string(40, 'x'));
    Value copy = *text;
    text.reset();
    EXPECT_EQ(copy.Text(), std::string(40, 'x'));
    // Numbers keep their decimals, dates their day, tags their text kind.
    EXPECT_EQ(Value::Num(12.5, 3).Num().decimals(), 3);
    EXPECT_EQ(Value(rt::Date::FromYmd(1999, 12, 31)).AsDate(), rt::Date::FromYmd(1999, 12, 31));
    EXPECT_EQ(Value::Tagged("", rt::TextTag::Sql).Tag(), rt::TextTag::Sql);
    EXPECT_TRUE(Value(std::string()) == Value(""));
    // An array read out of a value outlives every value that held it.
    rt::ArrayRef held;
    {
        Value a = Value::List({1, "two"});
        // held is taken inside the block and must still read both cells after a is destroyed.
        held = a.Arr();
    }
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[1].Text(), "two");
    EXPECT_TRUE(Value(held) == Value(held));
}

TEST(Value, TextsOfEveryLengthReadBackTheSame) {
    // Lengths 0 to 40, including the neighbouring 13, 14 and 15, run through one set of checks.
    for (std::size_t n : {0u, 1u, 13u, 14u, 15u, 40u}) {
        const std::string s(n, 'a');
        Value v(s);
        EXPECT_EQ(v.Kind(), 'C') << n;
        EXPECT_EQ(v.TextView(), s) << n;
        EXPECT_EQ(v.Size(), n) << n;
        const std::string& ref = v.Text();
        EXPECT_EQ(ref, s) << n;
        EXPECT_EQ(&ref, &v.Text()) << n;  // the same text while the value lives
        Value copy = v;
        EXPECT_EQ(copy.Text(), s) << n;
        EXPECT_TRUE(Value(s) == v) << n;
        // The tag is checked before and after reading the text, so reading does not drop it.
        Value tagged = Value::Tagged(s, rt::TextTag::Sql);
        EXPECT_EQ(tagged.Tag(), rt::TextTag::Sql) << n;
        EXPECT_EQ(tagged.Text(), s) << n;
        EXPECT_EQ(tagged.Tag(), rt::TextTag::Sql) << n;
    }
}

// A number beyond what a whole number holds (a device's 20-digit field) reads as the
// nearest end, never as some other number.
TEST(Value, WholePartOfAnyNumberStaysInRange) {
    const long long max = std::numeric_limits<long long>::max();
    const long long min = std::numeric_limits<long long>::min();
    struct Case {
        double v;
        long long whole;
    } cases[] = {{1e20, max},   {-1e20, min},    {1e300, max},
                 {-1e300, min}, {HUGE_VAL, max}, {-HUGE_VAL, min},
                 {NAN, 0},      {-7.9, -7},      {9e18, 9000000000000000000LL}};
    // Out-of-range values clamp to the nearest end, NaN gives 0, and the fraction is cut toward
    // zero, so -7.9 gives -7; 9e18 is inside the range and is kept.
    for (const Case& c : cases) EXPECT_EQ(rt::Value(c.v).Int(), c.whole) << c.v;
}
