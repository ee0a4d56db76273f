// Schema and table list: adding and removing schemas, the gate over the list, creating
// schemas from plain identifiers only.

#include <algorithm>
#include <string>
#include <vector>

#include "relata/pgbuild.h"
#include "relata/pgschema.h"
#include "tests/relata/relata_fixture.h"

using rt::Value;

namespace {

// Creates tables in public, root, the first "posl" schema and funkcije. It then records each
// statement conn sends into sent. The observer is installed after the setup statements, so sent
// holds only what each test's calls send.
class PgSchemaTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        // Nothing is set up when the base fixture skipped, for example without a server, or
        // failed.
        if (IsSkipped() || HasFatalFailure()) return;
        // The lowest-sorted schema name beginning with "posl"; the setup expects one to exist.
        year = Scalar("select min(nspname) from pg_namespace where nspname like 'posl%'");
        Exec(
            "create table public.b_tab (x int4); create table public.a_tab (x int4);"
            "create table root.r_tab (x int4); create table " +
            year +
            ".p_tab (x int4);"
            "create table funkcije.f_tab (oid oid, x int4)");
        conn->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        // conn can be null when the base setup skipped.
        if (conn) conn->SetObserver(nullptr);
        RelataTest::TearDown();
    }

    // The list as "schema.table" texts.
    std::vector<std::string> Listed() const {
        std::vector<std::string> out;
        // Each list entry holds the schema at index 1, exactly as it was passed to PGSCHEMAADD,
        // and the table at index 2.
        for (const Value& e : *conn->Tables.Arr()) out.push_back(e[1].Text() + "." + e[2].Text());
        return out;
    }
    std::vector<std::string> Of(const std::string& schema, const std::string& shownAs) {
        std::vector<std::string> out;
        // Orders by tablename::bpchar to match the ordering PGSCHEMAADD's own query uses, so the
        // two lists compare position by position.
        for (const auto& row : Rows("select tablename from pg_tables where schemaname='" + schema +
                                    "' order by tablename::bpchar"))
            out.push_back(shownAs + "." + row[0]);
        return out;
    }
    static std::vector<std::string> Join(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::string year;
    std::vector<std::string> sent;
};

}  // namespace

TEST_F(PgSchemaTest, AddListsEveryTableSorted) {
    // Adding sends one query and lists every table of the schema in the server's order, so a_tab
    // comes before b_tab.
    ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, "public"));
    EXPECT_EQ(sent, (std::vector<std::string>{"select tablename::bpchar as naziv\r\n"
                                              "from pg_tables\r\n"
                                              "where schemaname='public'\r\n"
                                              "order by naziv;\r\n"}));
    std::vector<std::string> pub = Of("public", "public");
    EXPECT_EQ(Listed(), pub);
    EXPECT_NE(std::find(pub.begin(), pub.end(), "public.a_tab"), pub.end());
    EXPECT_LT(std::find(pub.begin(), pub.end(), "public.a_tab"),
              std::find(pub.begin(), pub.end(), "public.b_tab"));

    // The name goes into the entries as given; the query uses it trimmed.
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, " root "));
    // The entries carry " root " with its blanks, while the query matched the trimmed name.
    EXPECT_EQ(Listed(), Join(pub, Of("root", " root ")));

    // A schema never added stays refused by the write gate, though on the search path.
    EXPECT_EQ(relata::PGAPPEND(conn, "f_tab", Value::List({"x"}), Value::List({1})), 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Operacija.Append\r\nTabela 'f_tab' nepostoji.");
}

TEST_F(PgSchemaTest, AddWithoutTablesLeavesTheList) {
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "root"));
    const std::vector<std::string> before = Listed();
    Exec("create schema prazna");
    // A schema with no tables, and one that does not exist, both return false and leave the list
    // as it was.
    EXPECT_FALSE(relata::PGSCHEMAADD(conn, "prazna"));
    EXPECT_FALSE(relata::PGSCHEMAADD(conn, "nema_je"));
    // A quote cannot end the literal early.
    EXPECT_FALSE(relata::PGSCHEMAADD(conn, "x' or '1'='1"));
    // Each quote is doubled in the sent query, so the whole input stays a single literal.
    EXPECT_EQ(sent.back(),
              "select tablename::bpchar as naziv\r\nfrom pg_tables\r\n"
              "where schemaname='x'' or ''1''=''1'\r\norder by naziv;\r\n");
    EXPECT_FALSE(relata::PGSCHEMAADD(conn, "x\\' or true --"));
    EXPECT_EQ(Listed(), before);
    // None of these refusals raises a box.
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PgSchemaTest, AddTwiceRemoveOnce) {
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "public"));
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "root"));
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, year));
    ASSERT_TRUE(relata::PGSCHEMAADD(conn, "root"));
    const auto pub = Of("public", "public"), root = Of("root", "root"), posl = Of(year, year);
    // Adding root a second time appends its tables again; nothing is deduplicated.
    EXPECT_EQ(Listed(), Join(Join(Join(pub, root), posl), root));

    const rt::ArrayRef same = conn->Tables.Arr();
    // Removing drops every entry of root, both copies included, keeps the remaining order, and
    // refills the same array object.
    EXPECT_TRUE(relata::PGSCHEMAREMOVE(conn, "root"));
    EXPECT_EQ(Listed(), Join(pub, posl));  // old order kept
    EXPECT_EQ(conn->Tables.Arr(), same);   // the list object stays

    // Removing a schema that was never added still returns true and changes nothing.
    EXPECT_TRUE(relata::PGSCHEMAREMOVE(nullptr, "nema"));
    EXPECT_EQ(Listed(), Join(pub, posl));
    EXPECT_TRUE(relata::PGSCHEMAREMOVE(conn, "posl"));  // a prefix drops every year schema
    EXPECT_EQ(Listed(), pub);
    // The name works as a prefix, and the empty string is a prefix of every name, so this empties
    // the list.
    EXPECT_TRUE(relata::PGSCHEMAREMOVE(conn, ""));
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(conn->Tables.Arr(), same);
    // Only the four adds sent SQL.
    EXPECT_EQ(sent.size(), 4u);  // removing sends nothing
}

TEST_F(PgSchemaTest, CreateSchema) {
    // PGSCHEMA looks the name up first; root exists, so no CREATE follows.
    EXPECT_TRUE(relata::PGSCHEMA(conn, "root"));
    EXPECT_EQ(sent, (std::vector<std::string>{"select nspname::bpchar as naziv\r\n"
                                              "from pg_namespace\r\n"
                                              "where nspname='root';\r\n"}));
    sent.clear();
    // The name is trimmed and lowercased (" Novi_2 " becomes novi_2). CREATE is sent with a quoted
    // identifier only when the lookup finds nothing.
    EXPECT_TRUE(relata::PGSCHEMA(nullptr, " Novi_2 "));
    EXPECT_EQ(sent,
              (std::vector<std::string>{"select nspname::bpchar as naziv\r\nfrom pg_namespace\r\n"
                                        "where nspname='novi_2';\r\n",
                                        "CREATE SCHEMA \"novi_2\";"}));
    EXPECT_EQ(Scalar("select count(*) from pg_namespace where nspname='novi_2'"), "1");
    sent.clear();
    EXPECT_TRUE(relata::PGSCHEMA(conn, "NOVI_2"));  // found: only the lookup
    EXPECT_EQ(sent.size(), 1u);
    // A 63-character name is accepted and created.
    const std::string longest(63, 'a');
    EXPECT_TRUE(relata::PGSCHEMA(conn, longest));
    EXPECT_EQ(Scalar("select count(*) from pg_namespace where nspname='" + longest + "'"), "1");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PgSchemaTest, CreateRefusesEmptyAndHostileNames) {
    const std::string before = Scalar("select count(*) from pg_namespace");
    // Nil, empty, blank-only and non-text names all give the "not given" box.
    for (const Value& name : {Value(), Value(""), Value("   "), Value(5)}) {
        boxes.Clear();
        EXPECT_FALSE(relata::PGSCHEMA(conn, name));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "Naziv seme nije zadat !");
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    }
    // Names that are not plain identifiers are refused with a box before any SQL is sent. These
    // include ones with semicolons or double quotes, a leading digit, a non-ASCII letter, a
    // hyphen, or 64 characters.
    for (const std::string& name :
         {std::string("x; drop schema root cascade"), std::string("a\"b"),
          std::string("x\"; drop schema root; --"), std::string("1abc"), std::string("šema"),
          std::string("a-b"), std::string(64, 'a')}) {
        boxes.Clear();
        EXPECT_FALSE(relata::PGSCHEMA(conn, name)) << name;
        ASSERT_EQ(boxes.Messages().size(), 1u) << name;
        EXPECT_EQ(boxes.Messages()[0].text, "Sema nije kreirana !");
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Scalar("select count(*) from pg_namespace"), before);
}

TEST_F(PgSchemaTest, CreateRefusedByTheServer) {
    // Here the server refuses the CREATE. Both statements go out, and two boxes appear: the server
    // error first, then the not-created box.
    EXPECT_FALSE(relata::PGSCHEMA(conn, "pg_nova"));  // reserved prefix
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title, "Result:7");
    EXPECT_EQ(boxes.Messages()[1].text, "Sema nije kreirana !");
    EXPECT_EQ(sent.size(), 2u);
}
