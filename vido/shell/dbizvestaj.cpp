/*
 * Stores a daily report: DBIZVESTAJ takes the next report identifier, fills the statement text's
 * placeholders from the report pairs and from SysPos and SysUsr, and sends it as one text.
 * StartDailyReport gives a report record its starting members.
 */
#include "vido/shell/dbizvestaj.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/shell/docnumbers.h"

namespace vido {

namespace {

// The report figures and the document row go to the server as one text: the statements
// of one simple query run as one transaction, so a failure stores neither.
constexpr const char* kStoreSql =
    "delete from vido_report\r\n"
    "where kid=$KID and dokid=$DOKID;\r\n"
    "\r\n"
    "insert into vido_report (kid,dokid,datum,vreme,broj,iznos,gotovina,cek,kartica,t0,t1,t2,t3,"
    "t4,t5,t6,t7,t8,t9,stamp)\r\n"
    "values ($KID,$DOKID,$DATUM,$VREME,$BROJ,$IZNOS,$GOTOVINA,$CEK,$KARTICA,$T0,$T1,$T2,$T3,$T4,"
    "$T5,$T6,$T7,$T8,$T9,now());\r\n"
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,stt_pers)\r\n"
    "values ($KLIJENT,$OBJEKAT,$VD,$BROJ_DOK,$MAGACIN,$TIP,$KASIR,$PERS);\r\n";

// Gives a nil value while SysPos is null.
rt::Value Pos(const char* name) { return SysPos ? SysPos->Get(name) : rt::Value(); }

}  // namespace

std::string NextDailyReportId() {
    return NextDokId(Pos("Kli_Sifra").ToText(), Pos("Pos_Sifra").ToText(), kVdDnevni).value_or("");
}

bool DBIZVESTAJ(const rt::Value& aReport) {
    std::string dokId = NextDailyReportId();
    // Without an identifier nothing is written and the report counts as not stored.
    if (dokId.empty()) return false;
    TQuery q;
    q.Query = kStoreSql;
    q.SetData(aReport);
    q.SetNoIVar("KID", Pos("Kli_Sifra"));
    q.SetNoIVar("DOKID", dokId);
    q.SetNoIVar("KLIJENT", Pos("Kli_Sifra"));
    q.SetNoIVar("OBJEKAT", Pos("Pos_Sifra"));
    q.SetNoIVar("VD", kVdDnevni);
    // The last six characters are the sequence digits: an identifier ending in "250000042" gives
    // "000042".
    q.SetNoIVar("BROJ_DOK", dokId.substr(dokId.size() - 6));
    q.SetNoIVar("MAGACIN", Pos("Obj_Sifra"));
    q.SetNoIVar("TIP", "D");
    q.SetNoIVar("KASIR", SysUsr ? SysUsr->Get("Sifra") : rt::Value());
    q.SetNoIVar("PERS", Pos("Master_Persist").Bool());
    // The result is the execution's success, so it is true only when the server accepted the whole
    // text.
    return relata::PGEXEC(nullptr, q.Result(), true);
}

void StartDailyReport(TType& report) {
    report.SetNoIVar("Datum", rt::Date());
    report.SetNoIVar("Vreme", "00:00:00");
    for (const char* name : {"Broj", "Iznos", "Gotovina", "Cek", "Kartica"})
        report.SetNoIVar(name, 0);
    for (int t = 0; t <= 9; ++t) report.SetNoIVar("T" + std::to_string(t), 0);
}

}  // namespace vido
