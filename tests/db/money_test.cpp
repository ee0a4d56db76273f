// Money amounts stored in numeric columns and read back through the program's connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "relata/pgdata.h"
#include "runtime/money.h"
#include "tests/support/relatatest.h"

using rt::Money;
using rt::Value;

class MoneyInDatabase : public vt::RelataTest {};

TEST_F(MoneyInDatabase, SumOfStoredLineAmountsEqualsTheDatabasesSum) {
    Exec("create table stavke (kol numeric(12,3), cena numeric(15,2), iznos numeric(15,2))");
    // Quantities with three decimals and prices with two, as receipt lines have them.
    std::uint32_t seed = 20240305;
    auto next = [&seed](std::uint32_t mod) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % mod;
    };
    Money total;
    std::string rows;
    for (int i = 1; i <= 10000; ++i) {
        const double kol = double(next(100000) + 1) / 1000.0;
        const Money cena = Money::FromPara(next(10000000) + 1);
        const Money iznos = Money::Times(kol, cena);
        total += iznos;
        rows += (rows.empty() ? "" : ",") + std::string("(") + relata::PGDATA(Value(kol)) + "," +
                cena.Text() + "," + iznos.Text() + ")";
        if (i % 1000 == 0) {
            ASSERT_TRUE(relata::PGEXEC(conn, "insert into stavke values " + rows));
            rows.clear();
        }
    }
    // Read back line by line through a result, as the closing routine adds them up.
    auto res = Use("select iznos from stavke");
    ASSERT_EQ(res->rows, 10000);
    Money read;
    for (long r = 1; r <= res->rows; ++r) read += Money::FromValue(res->Get(1, r));
    relata::PGCLOSE(res);
    const Money server = Money::FromValue(relata::PGGET(conn, "select sum(iznos) from stavke"));
    EXPECT_EQ(read, total);
    EXPECT_EQ(server, total);
    EXPECT_EQ(Scalar("select sum(iznos)::text from stavke"), total.Text());
    EXPECT_EQ(Money::FromNumeric(Scalar("select sum(iznos) from stavke")), total);
}

TEST_F(MoneyInDatabase, LargestAmountGoesToTheDatabaseAndBackUnchanged) {
    Exec("create table iznosi (n int, iznos numeric(15,2))");
    const Money largest = Money::FromPara(999999999999999LL);
    for (const Money m : {largest, -largest}) {
        // Once as the value runtime writes a number, once as the money type's own text.
        ASSERT_TRUE(relata::PGEXEC(
            conn, "insert into iznosi values (1, " + relata::PGDATA(Value(m.ToNumber())) + ")"));
        ASSERT_TRUE(relata::PGEXEC(conn, "insert into iznosi values (2, " + m.Text() + ")"));
        for (const char* n : {"1", "2"}) {
            const std::string where = std::string(" from iznosi where n = ") + n;
            EXPECT_EQ(Scalar("select iznos::text" + where), m.Text()) << n;
            EXPECT_EQ(Money::FromValue(relata::PGGET(conn, "select iznos" + where)), m) << n;
        }
        Exec("delete from iznosi");
    }
    EXPECT_EQ(largest.Text(), "9999999999999.99");
}
