/*
 * Checks document numbering against the test database. A number is the register code, then the
 * kind, then a six-digit serial one above the highest for that firm, register and kind. It also
 * checks the refusal when the serial is used up, the per-firm uniqueness, the dashed picture and
 * the text of the lines query.
 */
#include "vido/sale/saledocs.h"

#include <gtest/gtest.h>

#include "tests/vido/sale/sale_fixture.h"
#include "vido/data/tquery.h"

namespace {

using SaleDocsTest = vt::SaleTest;

TEST_F(SaleDocsTest, FirstNumberOfAYearSchema) {
    EXPECT_EQ(vido::NextDokId("001", "003", "255").value_or("?"), "003255000001");
}

// Rows of another kind, register or firm don't count. Kind 250 goes 000099 to 000100, and register
// 004 goes 000500 to 000501. Firm 002 has no row at register 004, so it starts at 000001.
TEST_F(SaleDocsTest, NumbersCountPerFirmRegisterAndKind) {
    Exec("insert into vido_dok (kid,objekat,vd,broj,magacin,tip) values"
         " ('001','003','255','000041','002','S'),"
         " ('001','003','250','000099','002','D'),"  // a daily report
         " ('001','004','255','000500','002','S'),"  // another register
         " ('002','003','255','000900','002','S');");  // another firm
    EXPECT_EQ(vido::NextDokId("001", "003", "255").value_or("?"), "003255000042");
    EXPECT_EQ(vido::NextDokId("001", "003", "250").value_or("?"), "003250000100");
    EXPECT_EQ(vido::NextDokId("001", "004", "255").value_or("?"), "004255000501");
    EXPECT_EQ(vido::NextDokId("002", "004", "255").value_or("?"), "004255000001");
    EXPECT_EQ(Scalar("select dokid from vido_dok where broj='000041'"), "003255000041");
}

// 999999 is the largest six-digit serial. NextDokId then returns an empty result and fills error,
// and MakeDokId refuses 1000000.
TEST_F(SaleDocsTest, APastTheLastNumberIsRefusedWithAReason) {
    Exec("insert into vido_dok (kid,objekat,vd,broj) values ('001','003','255','999999');");
    std::string error;
    EXPECT_FALSE(vido::NextDokId("001", "003", "255", &error));
    EXPECT_EQ(error, "Iskorisceni su svi brojevi dokumenata (999999) za vrstu 255 !");
    EXPECT_FALSE(vido::MakeDokId("003", "255", 1000000));
    EXPECT_EQ(vido::MakeDokId("003", "255", 999999).value_or("?"), "003255999999");
}

TEST_F(SaleDocsTest, DocumentNumberIsUniquePerFirm) {
    Exec("insert into vido_dok (kid,objekat,vd,broj) values ('001','003','255','000001');");
    // Plain libpq is used so the failed insert's status can be read directly.
    PGresult* r = PQexec(Conn(), "insert into vido_dok (kid,objekat,vd,broj) values ('001','003','255','000001');");
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    PQclear(r);
}

// A plain test without the database fixture. The picture is split as 3-3-6 with dashes, and each
// line of the query ends in \r\n.
TEST(SaleDocs, PictureAndLinesQuery) {
    EXPECT_EQ(vido::DokIdPicture("003255000042"), "003-255-000042");
    auto q = vido::LinesQuery("001", "003255000042");
    EXPECT_EQ(q->Result(),
              "select s.dokstav as rbroj, a.orgsifra as sifra, a.naziv, a.jm, s.kol, s.cena, s.iznos, s.oid\r\n"
              "from (select * from vido_stav where kid='001' and dokid='003255000042' ) s\r\n"
              "left outer join artikli a on a.sifra=s.sifra\r\n"
              "order by dokstav;\r\n");
}

}  // namespace
