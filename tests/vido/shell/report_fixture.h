/*
 * Sets up the program's connection as at start-up for report tests: SetUp opens oPg, sets
 * search_path and datestyle, loads the type table, fills SysPos and SysUsr, inserts one postavka
 * row and clears the recorded boxes, and TearDown closes and drops oPg before the base teardown.
 * The seeding helpers write through Exec into the year schema that Schema() names from SysApp, so
 * they work only after SetUp has run. The codes they write, client 001 and cashier 07, match the
 * ones SetUp puts into SysPos and SysUsr.
 */
#pragma once
// A database test with the program's own connection set up as at start-up (oPg, session,
// type table, SysApp/SysPos/SysUsr) and helpers that seed documents in the year schema.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"

namespace vt {

class ReportDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        vido::DBESYS();
        ASSERT_TRUE(oPg->Connect(ConnInfo())) << oPg->ErrorMessage();
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;"));
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(nullptr));
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysUsr->SetNoIVar("Sifra", "07");
        Exec(
            "insert into postavka (kli_sifra, kli_naziv, kli_adresa, kli_mesto, kli_pib, "
            "obj_sifra, "
            "obj_naziv, obj_mesto, pos_sifra, pos_ibfm) values ('001', 'Prodavnica Šumadija "
            "d.o.o.', "
            "'Kralja Petra 12', 'Kragujevac', '101234567', '002', 'Maloprodaja centar', "
            "'Kragujevac', '001', 'AB123456')");
        boxes.Clear();
    }
    void TearDown() override {
        if (oPg) oPg->DisConnect();
        oPg.reset();
        DbTest::TearDown();
    }

    std::string Schema() const { return "posl" + SysApp->Get("Godina").ToText(); }

    // A document of the register "001", kind 255, with `lines` lines of 1.5 × 12.34.
    std::string SeedDocument(int number, const std::string& tip, int lines,
                             const std::string& partner = "") {
        char broj[8];
        std::snprintf(broj, sizeof broj, "%06d", number);
        std::string dokid = std::string("001255") + broj;
        // i % 3 cycles the lines through articles A1, A2, A0, the codes SeedMasterData inserts.
        for (int i = 1; i <= lines; ++i)
            Exec("insert into " + Schema() +
                 ".vido_stav (kid, dokid, magacin, sifra, tarifa, stopa, kol, "
                 "cena, iznos) values ('001', '" +
                 dokid + "', '002', 'A" + std::to_string(i % 3) + "', 1, 20, 1.5, 12.34, 18.51)");
        // The document's iznos is taken from its own lines with this subquery, and is 0 when there
        // are none.
        std::string sum = "(select coalesce(sum(iznos), 0) from " + Schema() +
                          ".vido_stav where kid='001' and dokid='" + dokid + "')";
        Exec("insert into " + Schema() +
             ".vido_dok (kid, objekat, vd, broj, magacin, tip, kasir, iznos, "
             "pl_got, pl_ost, partner) values ('001', '001', '255', '" +
             broj + "', '002', '" + tip + "', '07', " + sum + ", " +
             (tip == "V" ? "0, " + sum : sum + ", 0") + ", '" + partner + "')");
        return dokid;
    }

    void SeedMasterData() {
        Exec(
            "insert into artikli (sifra, orgsifra, naziv, jm) values "
            "('A0', '100', 'Hleb beli 500g', 'KOM'), ('A1', '101', 'Mleko 2,8% 1l', 'KOM'), "
            "('A2', '102', 'Šećer kristal', 'KG')");
        Exec(
            "insert into partneri (sifra, pib, naziv, vlasnik, adresa, mesto) values "
            "('P0001', '109876543', 'Kupac Đurđević d.o.o.', 'Žarko Đurđević', 'Njegoševa 5', "
            "'Čačak')");
    }

    MessageRecorder boxes;
};

}  // namespace vt
