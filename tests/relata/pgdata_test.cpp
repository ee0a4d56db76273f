// Literal encoding: the literal table, hex decoding, and values written with PGAPPEND that
// must read back identical on the server.

#include <cmath>
#include <string>
#include <vector>

#include "relata/pgbuild.h"
#include "relata/pgdata.h"
#include "relata/pgplace.h"
#include "relata/pgschema.h"
#include "runtime/text.h"
#include "tests/relata/relata_fixture.h"

using relata::PGDATA;
using rt::Value;

namespace {

// One row of the literal table: the label printed on a mismatch, the value given to PGDATA, and
// the exact text expected back. An empty expected literal marks a value that yields no literal at
// all.
struct LiteralCase {
    const char* what;
    Value value;
    std::string literal;
};

// Gives the table a value of object kind, for which PGDATA is expected to return an empty string.
class Thing : public rt::Object {
public:
    std::string ClassName() const override { return "Thing"; }
};

// Holds each byte value from 0 to 255 once, in order and including the zero byte, so one bytea
// round trip covers every possible byte.
std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Encodes two lowercase digits per byte, high nibble first, which is the form the server's
// encode(b, 'hex') returns; for example the bytes 0x0a 0xff give "0aff". Reading through unsigned
// char keeps bytes above 127 from shifting as negatives.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

TEST(PgData, LiteralTable) {
    // Points worth noting in the table. Nil and the empty date both become NULL. A date parsed as
    // day.month.year is written as a year-month-day literal. A number carrying decimals prints
    // exactly that many, so 12.5 with 3 gives 12.500. Text that starts with the blob marker is
    // still quoted like any other text, unless the Value carries the Blob tag. A tagged blob loses
    // the marker and keeps only the escaped bytes that follow it.
    const std::vector<LiteralCase> cases = {
        {"nil", Value(), "NULL"},
        {"empty date", Value(rt::Date()), "NULL"},
        {"date", Value(rt::Date::Parse("05.03.2024")), "'2024-03-05'"},
        {"true", Value(true), "true"},
        {"false", Value(false), "false"},
        {"text", Value("abc"), "'abc'"},
        {"empty text", Value(""), "''"},
        {"blanks kept", Value("  a  "), "'  a  '"},
        {"quote doubled", Value("it's"), "'it''s'"},
        // A backslash turns the literal into E'...' so it reads back the same whatever
        // standard_conforming_strings says.
        {"backslash", Value("it's\\x"), "E'it''s\\\\x'"},
        {"serbian", Value("čćšžđ"), "'čćšžđ'"},
        {"integer", Value(12), "12"},
        {"fraction", Value(1.5), "1.5"},
        {"negative", Value(-3.25), "-3.25"},
        {"decimals carried", Value::Num(12.5, 3), "12.500"},
        {"plain text with the marker", Value("*BLOB_DATA*\\x41"), "E'*BLOB_DATA*\\\\x41'"},
        {"marker further inside", Value("ab*BLOB_DATA*x"), "'ab*BLOB_DATA*x'"},
        {"encoded blob", Value::Tagged("*BLOB_DATA*\\x41", rt::TextTag::Blob), "'\\x41'"},
        {"array", Value::List({1, "a", Value()}), "array[1,'a',NULL]"},
        {"nested array", Value::List({1, Value::List({2, "b"})}), "array[1,array[2,'b']]"},
        {"empty array", Value::NewArray(), "array[]"},
        {"object", Value(std::make_shared<Thing>()), ""},
        {"block", Value(rt::Block([](std::span<const Value>) { return Value(); })), ""},
    };
    // The case label goes into the failure message, so a mismatch names its row.
    for (const auto& c : cases) EXPECT_EQ(PGDATA(c.value), c.literal) << c.what;
}

// PGHEXTODEC accepts either letter case and turns empty input into 0. The cases "G" giving 0 and
// "z1" giving 1 pin down how non-hex characters come out.
TEST(PgData, HexDecoding) {
    struct Case {
        std::string hex;
        double number;
    };
    // Worked values: "1A2" is 1*256 + 10*16 + 2 = 418, and "0100" is 256.
    for (const Case& c : std::vector<Case>{
             {"ff", 255}, {"FF", 255}, {"", 0}, {"1A2", 418}, {"G", 0}, {"z1", 1}, {"0100", 256}})
        EXPECT_EQ(relata::PGHEXTODEC(c.hex), c.number) << c.hex;

    struct Text {
        std::string hex, text;
    };
    // PGDECODE reads digits in pairs. "4G" gives 0x40 ('@'), so the G counts as a zero digit. An
    // odd trailing digit becomes a byte of its own, so "414" ends in 0x04. The "00ff" result is
    // built with an explicit length so that its leading zero byte is kept.
    for (const Text& c : std::vector<Text>{{"4a4B", "JK"},
                                           {"", ""},
                                           {"4G", "@"},
                                           {"414", std::string("A\x04")},
                                           {"00ff", std::string("\0\xff", 2)},
                                           {"c48dc5a1", "čš"}})  // UTF-8 bytes of a name
        EXPECT_EQ(relata::PGDECODE(nullptr, c.hex), c.text) << c.hex;
}

// The expected text is built with the fixture connection's own escaping, so PGENCODE with a null
// connection must escape exactly as conn does.
TEST_F(RelataTest, EncodeOnDefaultConnection) {
    // The input holds a quote and a backslash, both of which change under bytea escaping.
    Value blob = relata::PGENCODE(nullptr, "AB'\\");
    EXPECT_EQ(blob.Tag(), rt::TextTag::Blob);
    EXPECT_EQ(blob.Text(), "*BLOB_DATA*" + conn->EscapeBytea("AB'\\"));
    // Even empty input keeps the marker and the Blob tag.
    Value empty = relata::PGENCODE(nullptr, "");
    EXPECT_EQ(empty.Text(), "*BLOB_DATA*");
    EXPECT_EQ(empty.Tag(), rt::TextTag::Blob);
    // A tagged blob with nothing after the marker becomes an empty quoted literal, not NULL.
    EXPECT_EQ(PGDATA(empty), "''");
}

// Every value written through PGAPPEND reads back as it was, with the server's
// standard_conforming_strings on and off.
TEST_F(RelataTest, LiteralsReadBackIdentical) {
    // The oid column takes its default from public.row_oid_seq; this oid is what PGAPPEND returns
    // and what the reads below select by.
    Exec(
        "create table public.lit (oid oid not null default nextval('public.row_oid_seq')::oid"
        " unique, t text, b bytea, n numeric(12,3), d date, l bool)");
    // Must run after the table is created. The schema's tables are listed when it is added, and
    // PGAPPEND refuses a table missing from that list (see the write-gate check in pgschema_test).
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "public"));
    // Each text covers one hazard: quotes, backslashes, a backslash before a quote, a lone
    // backslash, non-ASCII letters, untagged text starting with the blob marker, statement-shaped
    // text, surrounding blanks, and the empty string.
    const std::vector<std::string> texts = {"it's",
                                            "C:\\temp\\x",
                                            "a\\'b",
                                            "\\",
                                            "čćšžđ ČĆŠŽĐ",
                                            "*BLOB_DATA*abc",
                                            "x'); delete from lit; --",
                                            "  blanks  ",
                                            ""};
    const std::string bytes = AllBytes();
    // standard_conforming_strings decides whether the server reads backslashes in plain '...'
    // literals as escapes, so every row must round-trip under both settings.
    for (const char* scs : {"on", "off"}) {
        SCOPED_TRACE(scs);
        ASSERT_TRUE(conn->Exec(std::string("set standard_conforming_strings to ") + scs));
        // Stops the server from warning about backslashes in ordinary literals while
        // standard_conforming_strings is off.
        ASSERT_TRUE(conn->Exec("set escape_string_warning to off"));
        for (const std::string& text : texts) {
            // Column names and values go in as two lists in matching order. The result is the new
            // row's oid, and 0 means the append failed.
            long long oid = relata::PGAPPEND(conn, "lit", Value::List({"t", "b"}),
                                             Value::List({text, relata::PGENCODE(conn, bytes)}));
            ASSERT_GT(oid, 0) << text;
            std::string where = " from lit where oid=" + std::to_string(oid);
            EXPECT_EQ(relata::PGGET(conn, "select t" + where).Text(), text);
            // The bytea is compared in the server's hex form, so no client-side bytea decoding is
            // involved.
            EXPECT_EQ(relata::PGGET(conn, "select encode(b, 'hex')" + where).Text(), Hex(bytes));
        }
        // A second row per setting covers numeric with 3 decimals, a leap day, a bool, and nil
        // into the text column.
        long long oid = relata::PGAPPEND(
            conn, "lit", Value::List({"n", "d", "l", "t"}),
            Value::List({Value::Num(-12.345, 3), rt::Date::Parse("29.02.2024"), true, Value()}));
        ASSERT_GT(oid, 0);
        auto res =
            Use("select n, d, l, t is null as nul from lit where oid=" + std::to_string(oid));
        // numeric(12,3) reads back with all three decimals, and the date reads back in
        // day.month.year form.
        EXPECT_EQ(res->Get("n").ToText(), "-12.345");
        EXPECT_EQ(res->Get("d").ToText(), "29.02.2024");
        EXPECT_EQ(res->Get("l"), Value(true));
        // Nil must arrive as SQL NULL rather than empty text; the server's own "is null" test
        // confirms it.
        EXPECT_EQ(res->Get("nul"), Value(true));
        relata::PGCLOSE(res);
    }
    // Each setting adds one row per text plus the mixed row: 2 * (9 + 1) = 20.
    EXPECT_EQ(Scalar("select count(*) from lit"), std::to_string(2 * (texts.size() + 1)));
    EXPECT_TRUE(boxes.Messages().empty());
}

// A number that is none reaches the server as itself: numeric and float columns store it,
// an integer column refuses the statement, and nothing is stored in its place.
TEST_F(RelataTest, NumbersThatAreNoNumbersAreNeverWrittenAsZero) {
    Exec(
        "create table public.nan (oid oid not null default nextval('public.row_oid_seq')::oid"
        " unique, n numeric, f float8, r float4, i int4)");
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "public"));
    struct Case {
        double value;
        const char* text;
    };
    // NaN, positive infinity and negative infinity, each paired with the server's text for it.
    const Case cases[] = {{std::nan(""), "NaN"}, {HUGE_VAL, "Infinity"}, {-HUGE_VAL, "-Infinity"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v(c.value);
        const long long oid =
            relata::PGAPPEND(conn, "nan", Value::List({"n", "f", "r"}), Value::List({v, v, v}));
        ASSERT_GT(oid, 0);
        // numeric, float8 and float4 must all store the value itself and print it in the server's
        // spelling.
        EXPECT_EQ(Scalar("select n::text || ' ' || f::text || ' ' || r::text from nan where oid=" +
                         std::to_string(oid)),
                  std::string(c.text) + " " + c.text + " " + c.text);
        // An array of them, and the set literals of a template.
        std::string sql = "select (" + PGDATA(Value::List({v, 1.5})) + ")::float8[]::text";
        // The array literal from PGDATA, cast to float8[] and then to text, must show the special
        // value and 1.5 as given, e.g. "{NaN,1.5}".
        EXPECT_EQ(relata::PGGET(conn, sql).Text(), std::string("{") + c.text + ",1.5}");
        sql = "select Var1::float8::text";
        // TOPGSET rewrites sql in place, putting the first value's literal where Var1 stood.
        relata::TOPGSET(sql, Value::List({v}), conn.get());
        EXPECT_EQ(relata::PGGET(conn, sql).Text(), c.text);
        EXPECT_TRUE(boxes.Messages().empty());

        // An integer column has no such value: the statement fails, with the value named.
        EXPECT_EQ(relata::PGAPPEND(conn, "nan", Value::List({"i"}), Value::List({v})), 0);
        // The failed insert raises exactly one message box.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        // Both sides are lowercased, and the leading minus is cut from the expected text. So
        // "-Infinity" is matched by "infinity" alone.
        EXPECT_NE(rt::Lower(boxes.Messages()[0].text)
                      .find(rt::Lower(c.text).substr(c.text[0] == '-' ? 1 : 0)),
                  std::string::npos)
            << boxes.Messages()[0].text;
        // Cleared so that the next case's message count starts from zero.
        boxes.Clear();
    }
    // One row per case, from the three-column inserts; none of the failed integer inserts added a
    // row.
    EXPECT_EQ(Scalar("select count(*) from nan"), "3");
    // No row got a value in i, and none had its numeric stored as 0.
    EXPECT_EQ(Scalar("select count(*) from nan where i is not null or n = 0"), "0");
}
