#pragma once
// A register's database on the program's default connection (year schema on the search
// path, firm "001") and a master database of the program's own layout ("0.000") reached
// over TCP by a role with a password; the settings row, SysPos and the program's settings
// name the master, so the replication functions and the master connection routine both
// reach it.
// Statements sent on the default connection are recorded.

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "tests/support/masterdb.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/data/sysrecords.h"

class ReplicationTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        SysPos->SetNoIVar("Master_Persist", false);
        SysPos->SetNoIVar("Master_Search", false);
        SysPos->SetNoIVar("Obj_Sifra", "002");
        // The register's settings row names the same master.
        Exec(
            "insert into postavka (kli_sifra, obj_sifra, pos_sifra, master_present, master_host, "
            "master_db, master_user, master_pass, master_verzija) values ('001', '002', '002', "
            "true, " +
            Quote(master.Host()) + ", " + Quote(master.Db()) + ", " + Quote(master.Role()) + ", " +
            Quote(master.Password()) + ", '0.000')");
        // The database's own setting for the port its functions reach the master on.
        ASSERT_TRUE(relata::PGEXEC(
            nullptr, "set vido.master_port = '" + std::to_string(master.Port()) + "';"));
        boxes.Clear();
        oPg->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        FiscalDbTest::TearDown();
    }

    static std::string Quote(const std::string& s) {
        std::string out = "'";
        for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    // A statement on the master database (ASCII: that connection speaks the database's
    // encoding; U&'\0160' for a Serbian letter); fails the test on an error. Rows written
    // here keep the stamps given, as rows that came from elsewhere do.
    std::string OnMaster(const std::string& sql) {
        const std::string r = master.Scalar("set vido.replicating = 'on'; " + sql);
        EXPECT_EQ(r.rfind("ERROR: ", 0), std::string::npos) << r;
        return r;
    }
    // The same on the register's database.
    void Local(const std::string& sql) {
        Exec("begin; set local vido.replicating = 'on'; " + sql + "; commit;");
    }

    // A document of the register with one line per {article, quantity}.
    void Document(const std::string& broj,
                  const std::vector<std::pair<std::string, std::string>>& lines = {},
                  const std::string& kid = "001") {
        Exec("insert into " + Year() + ".vido_dok (kid, objekat, vd, broj, tip, iznos) values ('" +
             kid + "', '002', '255', '" + broj + "', 'S', 10)");
        for (const auto& [sifra, kol] : lines)
            Exec("insert into " + Year() +
                 ".vido_stav (kid, dokid, sifra, kol, cena, iznos) values ('" + kid + "', '002255" +
                 broj + "', '" + sifra + "', " + kol + ", 10, 10)");
    }
    void MarkSent(const std::string& broj, const std::string& stamp) {
        Exec("update " + Year() + ".replikacija set repl_stt = true, repl_stamp = '" + stamp +
             "' where dokid = '002255" + broj + "'");
    }
    // Links of the default connection's session to other servers.
    std::string Links() {
        return relata::PGGET(nullptr,
                             "select coalesce(array_to_string(dblink_get_connections(), "
                             "','), '');")
            .Text();
    }

    vt::MasterDb master;
    std::vector<std::string> sent;
};
