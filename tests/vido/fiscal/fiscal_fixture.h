#pragma once
// A test database reached through the program's own default connection, prepared as the
// program prepares it (year schema on the search path), with the firm code "001" and
// helpers for articles, tax rates and receipt lines.

#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "runtime/date.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "vido/shell/appsys.h"

class FiscalDbTest : public vt::DbTest {
public:
    // The program's default connection opened on connInfo and prepared as the program
    // prepares it (also in a program of the test's own, run in a process of its own).
    static void ConnectAsProgram(const std::string& connInfo) {
        ASSERT_TRUE(oPg->Connect(connInfo)) << oPg->ErrorMessage();
        ASSERT_TRUE(
            relata::PGEXEC(nullptr, "set search_path to public, root, funkcije, " + Year() + ";"));
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(nullptr));
        for (const std::string& schema : {std::string("public"), std::string("root"), Year()})
            ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, schema));
    }

protected:
    void SetUp() override {
        vt::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        vido::DBESYS();
        ASSERT_NO_FATAL_FAILURE(ConnectProgram());
        SysPos->SetNoIVar("Kli_Sifra", "001");
        Exec(
            "insert into tarife (sifra, naziv, stopa, fp_tarifa) values "
            "(1, 'Opsta', 20, 2), (2, 'Posebna', 10, 3), (3, 'Opsta 2', 20, 2), (4, 'Bez', 0, "
            "null)");
        boxes.Clear();
    }
    void TearDown() override {
        if (oPg) oPg->DisConnect();
        oPg.reset();
        vt::DbTest::TearDown();
    }

    // The program's default connection opened and prepared as the program prepares it.
    void ConnectProgram() { ConnectAsProgram(ConnInfo()); }

    static std::string Year() { return "posl" + std::to_string(rt::Date::Today().Year()); }

    void Article(const std::string& sifra, const std::string& naziv, int tarifa,
                 const std::string& cena) {
        Exec("insert into artikli (sifra, orgsifra, naziv, tarifa, cena) values ('" + sifra +
             "', '" + sifra + "', '" + naziv + "', " + std::to_string(tarifa) + ", " + cena + ")");
    }
    // One receipt line of the firm "001"; with noteLines, its document is noted as the sale
    // window notes it before the device prints (a driver that writes ahead sends nothing
    // without it).
    void Line(const std::string& dokId, const std::string& sifra, const std::string& kol,
              const std::string& cena) {
        Exec("insert into " + Year() +
             ".vido_stav (kid, dokid, sifra, kol, cena) values ('001', '" + dokId + "', '" + sifra +
             "', " + kol + ", " + cena + ")");
        if (noteLines)
            Exec("insert into vido_fiskal (kid, dokid, tip) values ('001', '" + dokId +
                 "', 'S') on conflict do nothing");
    }
    // The mirror as "naziv|sifra|tarifa|plu|cena|stt" rows, names trimmed, by name.
    std::vector<std::vector<std::string>> Mirror() {
        return Rows(
            "select trim(naziv), sifra, coalesce(tarifa::text, '-'), coalesce(plu::text, '-'), "
            "cena::text, stt::text from fp_artikli order by naziv, plu");
    }

    vt::MessageRecorder boxes;
    bool noteLines = false;
};
