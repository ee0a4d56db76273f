#pragma once
// Issued receipts to refund: the sale window's database (firm "001", register "003", the
// cashier "01"), three more users, a fixed "today" of 2 March and a fixed time of day, and
// helpers that store documents and their lines as earlier closings left them.

#include <QTime>

#include <string>
#include <vector>

#include "runtime/date.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/shell/appsys.h"
#include "vido/shell/timeofday.h"

namespace vt {

// A document row: "broj" is its six-digit number; the rest as the table holds them.
struct Doc {
    std::string broj;
    std::string tip = "S";
    std::string stamp = "02 10:00:00";  // day of March and time
    std::string kasir = "01";
    std::string iznos = "0", got = "0", cek = "0", kre = "0", ost = "0";
    std::string partner = "";
    std::string lnk = "";
    std::string objekat = "003";
    std::string vd = "255";
    std::string kid = "001";
};

// The proof of refunding the receipt 003255000001 (2 × ČOKOLADA ĐAK at 120.00 and 3 × SIR
// BELI at 500.00, paid 1000.00 in cash and 740.00 by card) as 003255000002, made by Petar
// Petrović on the given day at 14:05:09.
inline std::vector<std::string> TwoLineProof(const rt::Date& day) {
    const std::string rule(30, '-');
    return {
        "       NEFISKALNI TEKST       ",
        rule,
        "        Petar Petrović        ",
        "        003.255.000002        ",
        "     " + day.ToString() + " 14:05:09      ",
        rule,
        "         STORNIRA SE          ",
        "        003.255.000001        ",
        rule,
        "ČOKOLADA ĐAK                  ",
        "-2.000X120.00          -240.00",
        "SIR BELI                      ",
        "-3.000X500.00         -1500.00",
        rule,
        "PL_G                 -1,000.00",
        "PL_C                      0.00",
        "PL_K                   -740.00",
        "PL_O                      0.00",
        rule,
        "UKUPNO               -1,740.00",
        rule,
    };
}

class StornoTest : public SaleTest {
protected:
    static int Year() { return rt::Date::Today().Year(); }
    static rt::Date March(int day) { return rt::Date::FromYmd(Year(), 3, day); }

    void SetUp() override {
        vido::SetClock([] { return March(2); });
        vido::SetTimeOfDay([] { return QTime(14, 5, 9); });
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "insert into korisnik (sifra, username, password, ime, prezime) values"
            " ('000000', 'ADMIN', 'x', 'Administrator', ''),"
            " ('01', 'PERA', '1234', 'Petar', 'Petrović'),"
            " ('02', 'MARKO', '2345', 'Marko', 'Marković'),"
            " ('03', 'JELENA', '3456', 'Jelena', 'Jovanović');");
    }
    void TearDown() override {
        SaleTest::TearDown();
        vido::SetClock({});
        vido::SetTimeOfDay({});
    }

    // Stores the document; returns its id.
    std::string Store(const Doc& d) {
        const std::string stamp = std::to_string(Year()) + "-03-" + d.stamp;
        Exec("insert into posl" + year +
             ".vido_dok (kid,objekat,vd,broj,tip,datum,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
             "partner,lnk_dokid,stt_fp) values ('" +
             d.kid + "','" + d.objekat + "','" + d.vd + "','" + d.broj + "','" + d.tip + "','" +
             stamp + "','" + d.kasir + "'," + d.iznos + "," + d.got + "," + d.cek + "," + d.kre +
             "," + d.ost + ",'" + d.partner + "','" + d.lnk + "',true)");
        return d.objekat + d.vd + d.broj;
    }
    // One line of a stored document, its amount round(kol × cena, 2).
    void Line(const std::string& dokId, const std::string& sifra, const std::string& kol,
              const std::string& cena, int tarifa = 1, const std::string& stopa = "20") {
        Exec("insert into posl" + year +
             ".vido_stav (kid,dokid,magacin,sifra,tarifa,stopa,kol,cena,iznos) values ('001','" +
             dokId + "','002','" + sifra + "'," + std::to_string(tarifa) + "," + stopa + "," + kol +
             "," + cena + ",round(" + kol + "*" + cena + ",2))");
    }
};

}  // namespace vt
