#include "vido/shell/dbizvestaj.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

constexpr const char* kReportKind = "250";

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

rt::Value Pos(const char* name) { return SysPos ? SysPos->Get(name) : rt::Value(); }

}  // namespace

std::string NextDailyReportId() {
    std::string sql = "select max(broj) from vido_dok where kid=" +
                      rt::QUOTELITERAL(Pos("Kli_Sifra").ToText()) +
                      " and objekat=" + rt::QUOTELITERAL(Pos("Pos_Sifra").ToText()) +
                      " and vd='250';";
    rt::Value highest = relata::PGGET(nullptr, sql);
    if (!highest.IsText() && !highest.IsNil()) return "";
    std::string digits = rt::AllTrim(highest.IsText() ? highest.Text() : "");
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return "";
        number = number * 10 + (c - '0');
        if (number > 999999) return "";
    }
    if (number >= 999999) return "";
    std::string next = std::to_string(number + 1);
    return Pos("Pos_Sifra").ToText() + kReportKind + std::string(6 - next.size(), '0') + next;
}

bool DBIZVESTAJ(const rt::Value& aReport) {
    std::string dokId = NextDailyReportId();
    if (dokId.empty()) return false;
    TQuery q;
    q.Query = kStoreSql;
    q.SetData(aReport);
    q.SetNoIVar("KID", Pos("Kli_Sifra"));
    q.SetNoIVar("DOKID", dokId);
    q.SetNoIVar("KLIJENT", Pos("Kli_Sifra"));
    q.SetNoIVar("OBJEKAT", Pos("Pos_Sifra"));
    q.SetNoIVar("VD", kReportKind);
    q.SetNoIVar("BROJ_DOK", dokId.substr(dokId.size() - 6));
    q.SetNoIVar("MAGACIN", Pos("Obj_Sifra"));
    q.SetNoIVar("TIP", "D");
    q.SetNoIVar("KASIR", SysUsr ? SysUsr->Get("Sifra") : rt::Value());
    q.SetNoIVar("PERS", Pos("Master_Persist").Bool());
    return relata::PGEXEC(nullptr, q.Result(), true);
}

}  // namespace vido
