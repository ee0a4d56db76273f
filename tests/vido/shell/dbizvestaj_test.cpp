// The daily-report store and the promotion rules on a real database.
#include <gtest/gtest.h>

#include <string>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/relatatest.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/appsys.h"
#include "vido/shell/dbizvestaj.h"
#include "vido/shell/popust.h"

namespace {

class StoreTest : public vt::RelataTest {
protected:
    // SetUp stops early when the base fixture skipped or failed, because everything after it needs
    // the database.
    void SetUp() override {
        vt::RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        year = std::to_string(rt::Date::Today().Year());
        // Both the query connection and the fixture's helper get the same search path, ending in
        // posl plus the four-digit year. Unqualified table names then resolve alike for both.
        relata::PGEXEC(conn, "set search_path to public, root, funkcije, posl" + year + ";");
        Exec("set search_path to public, root, funkcije, posl" + year + ";");
        // Firm 001, register 002 and store 010 show up in the stored rows as kid, objekat and
        // magacin, and user 000007 as kasir.
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", true);
        SysUsr->SetNoIVar("Sifra", "000007");
    }

    // A report record as a driver builds it.
    static rt::Value Report(double iznos, int broj) {
        vido::TType r;
        r.SetNoIVar("Datum", rt::Date::FromYmd(2026, 12, 12));
        r.SetNoIVar("Vreme", "21:30:05");
        r.SetNoIVar("Broj", broj);
        r.SetNoIVar("Iznos", iznos);
        r.SetNoIVar("Gotovina", iznos);
        r.SetNoIVar("Cek", 0);
        r.SetNoIVar("Kartica", 0);
        for (int t = 0; t <= 9; ++t) r.SetNoIVar("T" + std::to_string(t), t == 1 ? iznos : 0.0);
        return r.GetData();
    }

    std::string year;
};

}  // namespace

TEST_F(StoreTest, DailyReportsNumberPerFirmAndRegister) {
    // Receipts and other registers' or firms' reports do not move the number.
    Exec(
        "insert into vido_dok (kid, objekat, vd, broj, tip) values "
        "('001','002','255','000041','S'), ('001','003','250','000009','D'), "
        "('002','002','250','000005','D')");
    // Only reports (vd 250) of firm 001 and register 002 count. The receipt, the other register's
    // report and the other firm's report inserted above leave the number unmoved, so the first
    // report gets 000001.
    EXPECT_TRUE(vido::DBIZVESTAJ(Report(1234.56, 17)));
    EXPECT_TRUE(vido::DBIZVESTAJ(Report(10.01, 18)));
    auto rows = Rows(
        "select d.dokid, d.tip, d.magacin, d.kasir, d.stt_pers, r.broj, r.iznos, r.t1, r.vreme, "
        "to_char(r.datum, 'YYYY-MM-DD') from vido_dok d join vido_report r "
        "on r.kid = d.kid and r.dokid = d.dokid where d.vd = '250' and d.kid = '001' "
        "and d.objekat = '002' order by d.dokid");
    ASSERT_EQ(rows.size(), 2u);
    // dokid is register, vd and a six-digit number: 002 + 250 + 000001. stt_pers reads "t" from
    // Master_Persist.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"002250000001", "D", "010", "000007", "t", "17",
                                                 "1234.56", "1234.56", "21:30:05", "2026-12-12"}));
    EXPECT_EQ(rows[1][0], "002250000002");
}

// An empty user record stores kasir as null, and a false Master_Persist stores stt_pers false.
TEST_F(StoreTest, CashierIsNullBeforeLogin) {
    SysUsr = vido::TType::New();
    SysPos->SetNoIVar("Master_Persist", false);
    EXPECT_TRUE(vido::DBIZVESTAJ(Report(1, 1)));
    EXPECT_EQ(
        Scalar(
            "select coalesce(kasir, 'null') || ' ' || stt_pers::text from vido_dok where vd='250'"),
        "null false");
}

TEST_F(StoreTest, AFailureStoresNeitherRow) {
    // A document row that cannot be written takes the report figures with it.
    Exec("alter table vido_dok add constraint no_reports check (vd <> '250')");
    // The failed attempt used up no number: after the constraint is dropped, the next report still
    // gets 000001.
    EXPECT_FALSE(vido::DBIZVESTAJ(Report(50, 3)));
    EXPECT_EQ(Scalar("select count(*) from vido_report"), "0");
    EXPECT_EQ(Scalar("select count(*) from vido_dok"), "0");
    ASSERT_FALSE(boxes.Messages().empty()) << "the server's error is shown";
    Exec("alter table vido_dok drop constraint no_reports");
    EXPECT_TRUE(vido::DBIZVESTAJ(Report(50, 3)));
    EXPECT_EQ(Scalar("select dokid from vido_report"), "002250000001");
}

TEST_F(StoreTest, PromotionRulesShowTheirConditionAndWriteNothing) {
    Exec(
        "insert into artikli (sifra, orgsifra, naziv, cena) values "
        "('000001','100001','MLEKO',100)");
    Exec(
        "insert into vido_stav (kid, dokid, sifra, kol, cena, iznos) values "
        "('001','002255000001','000001',3,100,300)");
    Exec(
        "insert into akcije (poredak, naziv, agregati, uslov, status) values "
        "(1, 'Tri mleka', 'odaberi saberi(kol) kao ukupno iz $RACUN', "
        "'$STV.naziv = ''MLEKO'' i $AGG.UKUPNO >= 3 i $DOK.IZNOS > 100', true), "
        "(2, 'Ugaseno', '', 'tacno', false), "
        "(3, 'Brisanje', 'delete from artikli returning 1 as n', 'netacno', true)");
    // POPUST gets the receipt's document id and its total of 30000 para. Each rule's condition is
    // shown as a message, first as the template and then with values filled in.
    vido::POPUST("002255000001", rt::Money::FromPara(30000));
    const auto& shown = boxes.Messages();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "Tri mleka");
    EXPECT_EQ(shown[0].text, "select *\r\nfrom (@TABELA) r\r\nwhere @USLOV;\r\n");
    const std::string& filled = shown[1].text;
    // $STV.naziv becomes the column, $AGG.UKUPNO the summed quantity 3.000, and $DOK.IZNOS the
    // total 300.00 from 30000 para. The word "i" becomes "and".
    EXPECT_NE(filled.find("where naziv = 'MLEKO' and 3.000 >= 3 and 300.00 > 100;"),
              std::string::npos)
        << filled;
    // $RACUN becomes a subquery over the receipt's item rows, selected by firm and document id.
    EXPECT_NE(filled.find("where kid='001' and dokid='002255000001') r"), std::string::npos)
        << filled;
    // The last message belongs to rule 3, whose aggregate is a delete on artikli.
    EXPECT_EQ(shown.back().title, "Brisanje");
    // The aggregate of the last rule ran read-only: the article is still there.
    EXPECT_EQ(Scalar("select count(*) from artikli"), "1");
}
