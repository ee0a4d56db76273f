// The database the program expects: encoding, Serbian collation and case rules, the
// schemas and the shared row-id convention.
#include <gtest/gtest.h>

#include "tests/support/dbtest.h"

// Tests use Exec, Scalar, Rows and Conn from DbTest against the program's database.
class Database : public vt::DbTest {};

TEST_F(Database, SerbianTextRoundTrips) {
    Exec("create temp table t (s text)");
    const std::string text = "Čačak, Ćuprija, Šabac, Žabalj, Đakovo: čćšžđ ČĆŠŽĐ";
    // Sent as a parameter, not inside the SQL, so the letters reach the server unquoted and
    // unescaped in text format.
    const char* params[] = {text.c_str()};
    PGresult* r =
        PQexecParams(Conn(), "insert into t values ($1)", 1, nullptr, params, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    EXPECT_EQ(Scalar("select s from t"), text);
    // The server side must store text as WIN1250; the round trip above shows the letters survive
    // the conversion.
    EXPECT_EQ(Scalar("select pg_encoding_to_char(encoding) from pg_database where datname = "
                     "current_database()"),
              "WIN1250");
}

TEST_F(Database, AsciiFoldingCaseAndLikeWorkOnSerbianLetters) {
    EXPECT_EQ(Scalar("select to_ascii('Šuma')"), "Suma");
    // Each letter folds to one ASCII letter, đ included, which maps to d.
    EXPECT_EQ(Scalar("select to_ascii('čćžđš')"), "cczds");
    EXPECT_EQ(Scalar("select 'čokolada' ilike '%ČOK%'"), "t");
    EXPECT_EQ(Scalar("select upper('čćšžđ')"), "ČĆŠŽĐ");
    EXPECT_EQ(Scalar("select lower('ČĆŠŽĐ')"), "čćšžđ");
}

// Byte or plain Latin order would put Č, Ć, Š and Đ elsewhere; the collation must place them after
// C, S and Dž.
TEST_F(Database, NamesSortInSerbianOrder) {
    auto rows = Rows(
        "select n from unnest(array['Zec','Šal','Sok','Đak','Džem','Dan','Ćup','Čaj','Cena']) n "
        "order by n");
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"Cena", "Čaj", "Ćup", "Dan", "Džem", "Đak", "Sok",
                                               "Šal", "Zec"}));
}

TEST_F(Database, SchemasOfTheSession) {
    // One "posl" schema per year is expected, named after the current year.
    std::string year = Scalar("select extract(year from current_date)::int::text");
    for (const std::string& s :
         std::vector<std::string>{"public", "root", "funkcije", "posl" + year})
        EXPECT_EQ(Scalar("select count(*) from pg_namespace where nspname = '" + s + "'"), "1")
            << s;
    // With this on, a backslash inside a quoted literal is an ordinary character.
    EXPECT_EQ(Scalar("show standard_conforming_strings"), "on");
}

TEST_F(Database, InsertReturnsARowIdThatSelectsExactlyThatRow) {
    // Both tables must have an oid column filled on insert; '***' is just a code that fits each
    // column.
    std::string a = Scalar("insert into godina (sifra) values ('2030') returning oid");
    std::string b = Scalar(
        "insert into postavka (kli_sifra,obj_sifra,pos_sifra) values ('***','***','***') returning "
        "oid");
    ASSERT_FALSE(a.empty());
    EXPECT_GT(std::stoll(a), 0);
    EXPECT_NE(a, b);  // one sequence for the whole database
    EXPECT_EQ(Scalar("select sifra from godina where oid = " + a), "2030");
    EXPECT_EQ(Scalar("select count(*) from godina where oid = " + a), "1");
    EXPECT_EQ(Scalar("select kli_sifra from postavka where oid = " + b), "***");
}
