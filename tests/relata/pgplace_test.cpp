// Placeholder filling: "Var" literals, plain "Var" texts and "Trans" texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relata/pgplace.h"
#include "runtime/object.h"

using rt::Value;

namespace {

// An object-kind value; TOPGSET removes its placeholder entirely, as the "nil, array, object
// removed" case shows.
class Thing : public rt::Object {
public:
    std::string ClassName() const override { return "Thing"; }
};

// The three helpers take the text by value because each TOPG* function rewrites its argument in
// place; the filled copy is returned.
std::string Set(std::string text, const Value& values) {
    relata::TOPGSET(text, values);
    return text;
}
std::string Var(std::string text, const Value& values) {
    relata::TOPGVAR(text, values);
    return text;
}
std::string Tra(std::string text, const Value& values) {
    relata::TOPGTRA(text, values);
    return text;
}

// n values "<1>".."<n>" (texts).
Value Named(int n) {
    Value values = Value::NewArray();
    for (int i = 1; i <= n; ++i) values.Push("<" + std::to_string(i) + ">");
    return values;
}

}  // namespace

// TOPGSET rules shown here. Texts are trimmed and single-quoted with quotes doubled, numbers and
// bools go in bare, and an empty date becomes null. Nil, arrays and objects leave nothing in place
// of their placeholder. Only "Var" in exactly that case counts as a placeholder, and a number past
// the count is left as it is.
TEST(PgPlace, SetLiterals) {
    struct Case {
        const char* what;
        std::string text;
        Value values;
        std::string filled;
    };
    const std::vector<Case> cases = {
        {"trimmed and quoted", "where nspname=Var1;", Value::List({"  posl2024  "}),
         "where nspname='posl2024';"},
        {"quote doubled", "x=Var1", Value::List({"it's"}), "x='it''s'"},
        {"three values", "Var3,Var2,Var1,Var1", Value::List({1.5, false, true}),
         "true,false,1.5,1.5"},
        {"date", "d=Var1", Value::List({rt::Date::Parse("05.03.2024")}), "d='2024-03-05'"},
        {"empty date", "d=Var1", Value::List({rt::Date()}), "d=null"},
        {"nil, array, object removed", "[Var1][Var2][Var3]",
         Value::List({Value(), Value::List({1}), Value(std::make_shared<Thing>())}), "[][][]"},
        {"no values", "Var1 stays", Value::NewArray(), "Var1 stays"},
        {"not an array", "Var1 stays", Value(), "Var1 stays"},
        {"lower case is no placeholder", "var1 VAR1 Var1", Value::List({7}), "var1 VAR1 7"},
        {"beyond the values", "Var1 Var4", Value::List({1, 2, 3}), "1 Var4"},
        {"one digit eats the next", "Var12", Value::List({"a"}), "'a'2"},
        // A filled value is not scanned again.
        {"no rescan", "Var1 Var2", Value::List({"Var2", "x"}), "'Var2' 'x'"},
        {"fiscal command", "<DATA PAY='G' AMN=Var1/>", Value::List({125.5}),
         "<DATA PAY='G' AMN=125.5/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Set(c.text, c.values), c.filled) << c.what;
}

// The digit count follows the number of values. With 12 values, exactly two digits are read, so
// Var01 is value 1, while Var1, Var13 (past the count) and Var00 stay. With 150 values three
// digits are read, and with 1000 values four. Ten values already need two digits, so "Var1 " is
// left alone.
TEST(PgPlace, SetWidthFollowsTheCount) {
    EXPECT_EQ(Set("Var01 Var12 Var1 Var13 Var00", Named(12)), "'<1>' '<12>' Var1 Var13 Var00");
    EXPECT_EQ(Set("Var001 Var099 Var150 Var01 Var1 Var151", Named(150)),
              "'<1>' '<99>' '<150>' Var01 Var1 Var151");
    EXPECT_EQ(Set("Var0001 Var1000 Var001", Named(1000)), "'<1>' '<1000>' Var001");
    EXPECT_EQ(Set("Var1 Var2", Named(10)), "Var1 Var2");
}

// TOPGVAR writes plain text without quotes. 7 stays 7, true becomes ".T.", nil becomes "NIL", text
// is trimmed and dates come out as day.month.year.
TEST(PgPlace, VarPlainText) {
    EXPECT_EQ(Var("Var1/Var2", Value::List({7, true})), "7/.T.");
    EXPECT_EQ(
        Var("[Var1][Var2][Var3]", Value::List({Value(), "  x  ", rt::Date::Parse("05.03.2024")})),
        "[NIL][x][05.03.2024]");
    EXPECT_EQ(Var("Var1 stays", Value::NewArray()), "Var1 stays");
    // Ten and more: the longest number that names a value wins.
    EXPECT_EQ(Var("Var1 Var10 Var12 Var13 Var01", Named(12)), "<1> <10> <12> <1>3 Var01");
    EXPECT_EQ(Var("Var1,Var2", Value::List({"Var2", "b"})), "Var2,b");
}

// TOPGTRA inserts each value exactly as given, keeping blanks and quotes. It leaves lowercase
// names and numbers past the count untouched.
TEST(PgPlace, TransUnchanged) {
    EXPECT_EQ(Tra("Trans1-Trans2", Value::List({"a", "b"})), "a-b");
    EXPECT_EQ(Tra("[Trans1] trans1 Trans3", Value::List({" a' "})), "[ a' ] trans1 Trans3");
    EXPECT_EQ(Tra("Trans1 Trans11", Named(11)), "<1> <11>");
}
