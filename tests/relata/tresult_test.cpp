/*
 * Tests TResult, a cursor over a query result, through the RelataTest fixture's Use helper. It
 * covers cursor movement and its edges, and the typed value of each column type with data, with
 * NULL and with no rows. It also covers lookup of columns by name or number and the warning box
 * for unknown ones, blocks bound to a column of the current row, and the thin accessors, including
 * reads after PGCLOSE. Every result taken from Use is released with PGCLOSE before its test ends.
 */
#include <cctype>
#include <string>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/number.h"
#include "tests/relata/relata_fixture.h"

using relata::PGCLOSE;
using relata::TResult;
using rt::Value;

TEST_F(RelataTest, CursorOverThreeRows) {
    auto res = Use("select n from generate_series(1, 3) n");
    EXPECT_EQ(res->curTuple(), 0);
    EXPECT_FALSE(res->Eof());
    EXPECT_FALSE(res->Bof());
    EXPECT_EQ(res->RecNo(), 0);
    // Skip returns the number of rows actually moved. At the last row it returns 0 and sets Eof
    // but stays on that row. From row 2, Skip(-5) moves only 2 rows and stops at row 0 with Bof
    // set.
    EXPECT_EQ(res->Skip(), 1);
    EXPECT_EQ(res->Skip(), 1);
    EXPECT_EQ(res->curTuple(), 2);
    EXPECT_EQ(res->Skip(), 0);
    EXPECT_TRUE(res->Eof());
    EXPECT_EQ(res->Get("n").Int(), 3);  // still the last row
    EXPECT_EQ(res->Skip(-5), -2);
    EXPECT_EQ(res->curTuple(), 0);
    EXPECT_TRUE(res->Bof());
    EXPECT_FALSE(res->Eof());

    // A GoTo past either end returns 0 and sets Eof for a row past the end or Bof for one before
    // the start.
    EXPECT_EQ(res->GoTo(5), 0);
    EXPECT_TRUE(res->Eof());
    EXPECT_FALSE(res->Bof());
    EXPECT_EQ(res->GoTo(-1), 0);
    EXPECT_TRUE(res->Bof());
    EXPECT_FALSE(res->Eof());
    EXPECT_EQ(res->GoTo(2), 2);
    EXPECT_EQ(res->GoTo(Value("1")), 2);  // only a number moves it
    EXPECT_EQ(res->GoTo(Value(1)), 1);

    // GoPosition takes a percentage. Over 3 rows, 50 lands on row 1 and 100 on row 2.
    EXPECT_EQ(res->GoPosition(50), 1);
    EXPECT_EQ(res->GoPosition(100), 2);
    res->GoBottom();
    EXPECT_EQ(res->curTuple(), 2);
    res->GoTop();
    EXPECT_EQ(res->curTuple(), 0);
    PGCLOSE(res);

    auto four = Use("select n from generate_series(1, 4) n");
    four->GoTo(1);
    // Row index 1 of 4 rows reads as 25.0 percent.
    EXPECT_DOUBLE_EQ(four->Position(), 25.0);
    PGCLOSE(four);
}

// With no rows, the cursor sits at -1 with both flags set. GoTop then sets Eof only, GoBottom
// clears Eof, and Skip sets both again.
TEST_F(RelataTest, CursorWithoutRows) {
    auto res = Use("select 1 as n where false");
    EXPECT_FALSE(res->Exist());
    EXPECT_TRUE(res->Eof());
    EXPECT_TRUE(res->Bof());
    EXPECT_EQ(res->RecNo(), 1);
    EXPECT_EQ(res->Position(), 0);
    res->GoTop();
    EXPECT_EQ(res->curTuple(), -1);
    EXPECT_TRUE(res->Eof());
    EXPECT_FALSE(res->Bof());
    res->GoBottom();
    EXPECT_EQ(res->curTuple(), -1);
    EXPECT_FALSE(res->Eof());
    EXPECT_EQ(res->Skip(), 0);
    EXPECT_TRUE(res->Eof());
    EXPECT_TRUE(res->Bof());
    // Reads outside the rows give "" without asking the client library.
    EXPECT_EQ(res->FieldValue("n"), "");
    EXPECT_EQ(res->GetValue(-1, 0), "");
    EXPECT_EQ(res->GetValue(0, 5), "");
    PGCLOSE(res);
}

namespace {

// One column per type group, with date and time literals written day first.
const char* kAllTypes =
    "select 12.50::numeric(8,2) as num, 7::int2 as i2, -8::int4 as i4, 9000000000::int8 as i8,"
    " 1.5::float4 as f4, 2.25::float8 as f8, 42::oid as o, '17.12.2016'::date as d,"
    " true as b, 'ab'::char(4) as bp, 'x'::\"char\" as ch, 'tekst'::text as t,"
    " 'ime'::name as nm, '10:23:54'::time as tm,"
    " '17.12.2016 10:23:54.123'::timestamp as ts, 'vc'::varchar as vc,"
    " '17.12.2016 10:23:54'::timestamptz as tz";

// Expected reads of one column in three cases: with data, with the value NULL, and from a result
// with no rows.
struct TypedCase {
    const char* column;
    Value value;       // with a value
    Value nullValue;   // the same column NULL
    Value emptyValue;  // result without rows
};

}  // namespace

TEST_F(RelataTest, TypedValuesOfEveryGroup) {
    // By these cases, a NULL number reads as 0, a NULL date as an empty Date and NULL text as "".
    // A NULL logical reads as NIL, yet with no rows it reads as false.
    const TypedCase cases[] = {
        {"num", Value::Num(12.5, 2), 0, 0},
        {"i2", 7, 0, 0},
        {"i4", -8, 0, 0},
        {"i8", 9000000000LL, 0, 0},
        {"f4", 1.5, 0, 0},
        {"f8", 2.25, 0, 0},
        {"o", 42, 0, 0},
        {"d", rt::Date::FromYmd(2016, 12, 17), rt::Date(), rt::Date()},
        {"b", true, Value(), false},
        {"bp", "ab  ", "", ""},
        {"ch", "x", "", ""},
        {"t", "tekst", "", ""},
        {"nm", "ime", "", ""},
        {"tm", "10:23:54", "", ""},
        {"ts", "17.12.2016 10:23:54", "", ""},
        // Types outside the table read as their text, and as NIL without rows.
        {"vc", "vc", "", Value()},
        {"tz", "", "", Value()},  // value checked below (the text carries the zone)
    };
    auto res = Use(kAllTypes);
    for (const auto& c : cases) {
        Value v = res->Get(c.column);
        // tz is skipped in the loop and checked by hand below, because its text carries the time
        // zone.
        if (std::string(c.column) != "tz") {
            EXPECT_EQ(v.Kind(), c.value.Kind()) << c.column;
            EXPECT_EQ(v.ToText(), c.value.ToText()) << c.column;
        }
    }
    // The numeric keeps its two declared decimals, so it prints as 12.50, not 12.5.
    EXPECT_EQ(rt::NTRIM(res->Get("num").Num()), "12.50");
    EXPECT_EQ(res->Get("tz").Kind(), 'C');
    EXPECT_EQ(res->Get("tz").Text().substr(0, 19), "17/12/2016 10:23:54");  // as sent
    // FieldTypes holds one entry per column plus one more at the end. Types outside the table,
    // such as varchar at index 15, and that extra entry are "".
    ASSERT_EQ(res->FieldTypes.size(), res->cols + 1u);
    EXPECT_EQ(res->FieldTypes[0], "_numeric");
    EXPECT_EQ(res->FieldTypes[15], "");  // varchar
    EXPECT_EQ(res->FieldTypes.back(), "");
    PGCLOSE(res);

    // The same columns NULL, and without rows.
    auto nullRow =
        Use(std::string("select * from (") + kAllTypes + ") x right join (select null) y on false");
    // The right join on false above yields exactly one row with every column NULL, while "where
    // false" yields no rows.
    auto noRows = Use(std::string(kAllTypes) + " where false");
    ASSERT_EQ(nullRow->rows, 1);
    for (const auto& c : cases) {
        Value n = nullRow->Get(c.column);
        EXPECT_EQ(n.Kind(), c.nullValue.Kind()) << c.column;
        EXPECT_EQ(n.ToText(), c.nullValue.ToText()) << c.column;
        Value e = noRows->Get(c.column);
        EXPECT_EQ(e.Kind(), c.emptyValue.Kind()) << c.column;
        EXPECT_EQ(e.ToText(), c.emptyValue.ToText()) << c.column;
    }
    EXPECT_TRUE(boxes.Messages().empty());
    PGCLOSE(nullRow);
    PGCLOSE(noRows);
}

TEST_F(RelataTest, WithoutTypeTableEverythingIsText) {
    // This connection never loads the type table. FieldTypes stays empty, every cell reads as its
    // raw text, including "t" for true, and a result with no rows reads NIL.
    auto plain = relata::TRelata::New();
    ASSERT_TRUE(plain->Connect(ConnInfo()));
    auto res = relata::PGUSE(plain, "select 1::int4 as n, 'x'::text as t, true as b");
    ASSERT_TRUE(res);
    EXPECT_TRUE(res->FieldTypes.empty());
    EXPECT_EQ(res->Get("n"), Value("1"));
    EXPECT_EQ(res->Get("t"), Value("x"));
    EXPECT_EQ(res->Get("b"), Value("t"));
    PGCLOSE(res);
    auto none = relata::PGUSE(plain, "select 1::int4 as n where false");
    EXPECT_EQ(none->Get("n"), Value());
    PGCLOSE(none);
    plain->DisConnect();
}

TEST_F(RelataTest, ColumnLookup) {
    auto res = Use("select 1 as naziv, 2 as naziv, 3 as \"Mixed\", 4 as rows");
    // FieldNames stores names lower-cased, so lookup ignores case. Get by number counts from 1,
    // which makes Get(2) the second column named naziv.
    EXPECT_EQ(res->Get("NAZIV").Int(), 1);  // any case, leftmost of two
    EXPECT_EQ(res->GetNoIVar("Naziv").Int(), 1);
    EXPECT_EQ(res->Get("mixed").Int(), 3);
    EXPECT_EQ(res->Get(2).Int(), 2);
    EXPECT_EQ(res->Get(Value(3)).Int(), 3);
    // A member of the class wins when read as a member; Get reads the column.
    EXPECT_EQ(res->GetNoIVar("rows").Int(), 1);
    EXPECT_EQ(res->GetNoIVar("cols").Int(), 4);
    EXPECT_EQ(res->Get("rows").Int(), 4);
    EXPECT_TRUE(boxes.Messages().empty());

    // GetData returns one entry per column, indexed from 1. Each entry holds the name as the
    // server sent it, keeping "Mixed" in its mixed case, and then the value.
    Value data = res->GetData();
    ASSERT_EQ(data.Size(), 4u);
    EXPECT_EQ(data[3][1].Text(), "Mixed");
    EXPECT_EQ(data[3][2].Int(), 3);
    EXPECT_EQ(res->FieldNames[2], "mixed");
    PGCLOSE(res);

    // Reading columns in and out of order always finds the named one.
    auto wide = Use("select 1 as a, 2 as b, 3 as c");
    // Repeated, out-of-order and upper-case names must all find their column. The expected value
    // is the letter's place: a is 1, c is 3.
    for (const char* name : {"a", "b", "c", "a", "c", "b", "b", "a", "C", "A"})
        EXPECT_EQ(wide->Get(name).Int(), std::tolower(name[0]) - 'a' + 1) << name;
    PGCLOSE(wide);
}

TEST_F(RelataTest, UnknownColumnShowsTheBox) {
    struct Case {
        Value argument;
        const char* shown;
    };
    // A trailing space is not trimmed, and column numbers 0 and -1 fall outside the 1-based range.
    // Each of these gives NIL and one "Paznja" box quoting the argument, whether or not the result
    // has rows.
    const Case cases[] = {{"nema", "nema"}, {"naziv ", "naziv "}, {0, "0"}, {-1, "-1"}};
    auto res = Use("select 1 as naziv");
    auto empty = Use("select 1 as naziv where false");
    for (const auto& c : cases) {
        for (const auto& r : {res, empty}) {
            boxes.Clear();
            EXPECT_TRUE(r->Get(c.argument).IsNil());
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
            EXPECT_EQ(boxes.Messages()[0].text,
                      std::string("Trazeno polje ne postoji [") + c.shown + "] !");
        }
    }
    // FieldValue and FieldBlock stay silent.
    boxes.Clear();
    EXPECT_EQ(res->FieldValue("nema"), "");
    EXPECT_EQ(res->FieldBlock("nema")({}), Value(""));
    EXPECT_TRUE(boxes.Messages().empty());
    PGCLOSE(res);
    PGCLOSE(empty);
}

TEST_F(RelataTest, RowArgumentAndBlocks) {
    auto res = Use("select n, n * 10 as m from generate_series(1, 3) n");
    // The second argument of Get is a 1-based row, so row 3 gives m = 30.
    EXPECT_EQ(res->Get("m", 3).Int(), 30);
    EXPECT_EQ(res->curTuple(), 0);  // the row argument does not move the cursor
    EXPECT_EQ(res->FieldValue("m"), "10");
    // Value reads a column of the current row by number and returns its text.
    EXPECT_EQ(res->Value(Value(2)), "10");
    // The block keeps only the column name and reads it on each call at the current row, giving 10
    // and then 20 after Skip. On an empty result it gives "".
    Value block = res->FieldBlock("M");
    EXPECT_EQ(block({}).Int(), 10);
    res->Skip();
    EXPECT_EQ(block({}).Int(), 20);
    PGCLOSE(res);

    auto empty = Use("select 1 as n where false");
    EXPECT_EQ(empty->FieldBlock("n")({}), Value(""));
    PGCLOSE(empty);
}

TEST_F(RelataTest, AccessorsAndRelease) {
    Exec("create table h3_t (id int4, naziv text)");
    ASSERT_TRUE(conn->Exec("insert into h3_t values (1, 'a'), (2, null)"));
    // CmdTuples and CmdStatus come from the insert's command tag.
    EXPECT_EQ(conn->Result->CmdTuples(), "2");
    EXPECT_EQ(conn->Result->CmdStatus(), "INSERT 0 2");
    EXPECT_EQ(conn->Result->OidValue(), 0u);

    auto res = Use("select id, naziv from h3_t order by id");
    // Unlike Get, these accessors count rows and columns from 0. FName(1) is naziv, GetIsNULL(1,
    // 1) is the NULL naziv of the second row, and GetLength(0, 1) is the length of "a".
    EXPECT_EQ(res->FName(1), "naziv");
    EXPECT_EQ(res->FName(7), "");
    EXPECT_EQ(res->FNumber("naziv"), 1);
    EXPECT_EQ(res->FType(0), 23u);  // int4
    EXPECT_EQ(res->FSize(0), 4);
    EXPECT_EQ(res->FMod(0), -1);
    EXPECT_TRUE(res->GetIsNULL(1, 1));
    EXPECT_FALSE(res->GetIsNULL(0, 1));
    EXPECT_EQ(res->GetLength(0, 1), 1);
    EXPECT_FALSE(res->BinaryTuples());
    EXPECT_EQ(res->ResultStatus(), 2);  // tuples ok
    EXPECT_EQ(res->ResultErrorMessage(), "");
    EXPECT_EQ(res->ResultErrorField('C'), "");
    EXPECT_EQ(res->GetFieldNames(), (std::vector<std::string>{"id", "naziv"}));
    EXPECT_EQ(res->EscapeString("a'"), "a''");
    EXPECT_EQ(res->UnescapeBytea(res->EscapeBytea("abc")), "abc");
    auto empty = res->MakeEmptyPGResult(1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ResultStatus(), 1);

    PGCLOSE(res);
    // After PGCLOSE, the handle is null and cell reads return "".
    EXPECT_EQ(res->resID(), nullptr);
    EXPECT_EQ(res->GetValue(0, 0), "");
    res->Destroy();  // a second release does nothing
    res->Clear();
}
