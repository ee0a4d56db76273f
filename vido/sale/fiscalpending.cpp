/*
 * Reads and writes a receipt's fiscal note in vido_fiskal and the credit line oids it collects in
 * vido_fiskal_stav. SavePending upserts the note and replaces its lines in one text; LoadPending
 * and UnstoredPending read notes through Read, which then fetches each note's lines with a query
 * of its own. An empty dok_godina stands for the working year taken from SysApp, and the year
 * helpers and DocumentStored use that to pick the schema a note's document lives in.
 * PendingPayment and PaymentOf copy the payment amounts between a note and a TType payment record.
 */
#include "vido/sale/fiscalpending.h"

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/data/yearquery.h"
#include "vido/shell/session.h"

namespace vido {

namespace {

// On a conflict on kid + dokid the note is overwritten and its stamp reset; its line rows are
// deleted right after, so the inserts that follow leave exactly the note's current lines.
constexpr const char* kSaveSql =
    "insert into vido_fiskal (kid,dokid,tip,iznos,pl_got,pl_cek,pl_kre,pl_ost,isecak,partner,"
    "lnk_dokid,zavrsen,stampa,rpt_tip,godina,fp_mark,dok_godina)\r\n"
    "values "
    "($KID,$DOKID,$TIP,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,$LNKDOKID,$ZAVRSEN,$STAMPA,"
    "$RPTTIP,$GODINA,$MARK,$DOKGODINA)\r\n"
    "on conflict (kid,dokid) do update set tip=excluded.tip,iznos=excluded.iznos,"
    "pl_got=excluded.pl_got,pl_cek=excluded.pl_cek,pl_kre=excluded.pl_kre,pl_ost=excluded.pl_ost,"
    "isecak=excluded.isecak,partner=excluded.partner,lnk_dokid=excluded.lnk_dokid,"
    "zavrsen=excluded.zavrsen,stampa=excluded.stampa,rpt_tip=excluded.rpt_tip,"
    "godina=excluded.godina,fp_mark=excluded.fp_mark,dok_godina=excluded.dok_godina,stamp=now();"
    "\r\n"
    "delete from vido_fiskal_stav where kid=$KID and dokid=$DOKID;\r\n";

constexpr const char* kLineSql =
    "insert into vido_fiskal_stav (kid,dokid,stav_oid) values ($KID,$DOKID,$STAV);\r\n";

constexpr const char* kLinesSql =
    "select stav_oid from vido_fiskal_stav where kid=$KID and dokid=$DOKID order by oid;\r\n";

// Callers append their own where clause; the columns match the fields Read takes.
constexpr const char* kLoadSql =
    "select "
    "kid,dokid,tip,iznos,pl_got,pl_cek,pl_kre,pl_ost,isecak,partner,lnk_dokid,zavrsen,stampa,"
    "rpt_tip,godina,fp_mark,dok_godina\r\n"
    "from vido_fiskal\r\n";

// The line rows are deleted before the note in the same text.
constexpr const char* kDropSql =
    "delete from vido_fiskal_stav where kid=$KID and dokid=$DOKID;\r\n"
    "delete from vido_fiskal where kid=$KID and dokid=$DOKID;\r\n";

std::string WorkingYear() { return rt::AllTrim(SysApp->Get("Godina").Text()); }

std::string YearOf(const PendingReceipt& p) {
    // An empty dokGodina resolves to the working year at the moment of the call.
    return p.dokGodina.empty() ? WorkingYear() : p.dokGodina;
}

TQuery Keyed(const char* text, const std::string& kid, const std::string& dokid) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    return q;
}

std::vector<PendingReceipt> Read(const std::string& sql) {
    std::vector<PendingReceipt> out;
    // A failed read gives no notes, which LoadPending reports as none.
    auto res = relata::PGUSE(nullptr, sql);
    if (!res) return out;
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        PendingReceipt p;
        p.kid = res->FieldGet("kid").ToText();
        p.dokid = res->FieldGet("dokid").ToText();
        p.tip = rt::AllTrim(res->FieldGet("tip").ToText());
        p.iznos = rt::Money::FromValue(res->FieldGet("iznos"));
        p.got = rt::Money::FromValue(res->FieldGet("pl_got"));
        p.cek = rt::Money::FromValue(res->FieldGet("pl_cek"));
        p.kre = rt::Money::FromValue(res->FieldGet("pl_kre"));
        p.ost = rt::Money::FromValue(res->FieldGet("pl_ost"));
        p.isecak = res->FieldGet("isecak").Int();
        p.partner = res->FieldGet("partner").ToText();
        p.lnkDokId = res->FieldGet("lnk_dokid").ToText();
        p.zavrsen = res->FieldGet("zavrsen").Bool();
        p.stampa = res->FieldGet("stampa").Bool();
        p.rptTip = rt::AllTrim(res->FieldGet("rpt_tip").ToText());
        p.godina = rt::AllTrim(res->FieldGet("godina").ToText());
        p.mark = res->FieldGet("fp_mark").Int();
        p.dokGodina = rt::AllTrim(res->FieldGet("dok_godina").ToText());
        out.push_back(std::move(p));
    }
    relata::PGCLOSE(res);
    // Lines are read per note after the note rows are closed; a note whose line read fails keeps
    // an empty stavke.
    for (PendingReceipt& p : out) {
        auto lines = relata::PGUSE(nullptr, Keyed(kLinesSql, p.kid, p.dokid).Result());
        if (!lines) continue;
        for (lines->GoTop(); !lines->Eof(); lines->Skip())
            p.stavke.push_back(lines->FieldGet("stav_oid").Int());
        relata::PGCLOSE(lines);
    }
    return out;
}

// Whether the note's document is stored in its year's schema (a year without sales tables
// holds none).
bool DocumentStored(const PendingReceipt& p) {
    const std::string year = YearOf(p);
    // A value that is not a year has no schema, so the document counts as not stored.
    if (!YearQuery::IsYear(year)) return false;
    const std::string table = "posl" + year + ".vido_dok";
    TQuery exists;
    // to_regclass checks that the year's vido_dok exists before counting, so a year without sales
    // tables reads as not stored instead of failing the count.
    exists.Query = "select to_regclass($TABLE) is not null;\r\n";
    exists.SetNoIVar("TABLE", table);
    if (!relata::PGGET(nullptr, exists.Result()).Bool()) return false;
    // The table name is joined into the statement text; only a year that passed IsYear reaches
    // here.
    const std::string sql =
        "select count(*) from " + table + " where kid=$KID and dokid=$DOKID;\r\n";
    return relata::PGGET(nullptr, Keyed(sql.c_str(), p.kid, p.dokid).Result()).Int() > 0;
}

}  // namespace

void PendingPayment(PendingReceipt& p, const TType& pay) {
    p.iznos = rt::Money::FromValue(pay.Get("Izn"));
    p.got = rt::Money::FromValue(pay.Get("Got"));
    p.cek = rt::Money::FromValue(pay.Get("Cek"));
    p.kre = rt::Money::FromValue(pay.Get("Kre"));
    p.ost = rt::Money::FromValue(pay.Get("Rac"));
}

void PaymentOf(const PendingReceipt& p, TType& pay) {
    pay.SetNoIVar("Izn", p.iznos.ToNumber());
    pay.SetNoIVar("Got", p.got.ToNumber());
    pay.SetNoIVar("Cek", p.cek.ToNumber());
    pay.SetNoIVar("Kre", p.kre.ToNumber());
    pay.SetNoIVar("Rac", p.ost.ToNumber());
    // Upl is the sum of the four parts: got 100, cek 0, kre 50, ost 0 give 150. Izn is set from
    // the note on its own and is not checked against it.
    pay.SetNoIVar("Upl", (p.got + p.cek + p.kre + p.ost).ToNumber());
}

bool SavePending(const PendingReceipt& p) {
    TQuery q = Keyed(kSaveSql, p.kid, p.dokid);
    q.SetNoIVar("TIP", p.tip);
    q.SetNoIVar("IZNOS", p.iznos.ToNumber());
    q.SetNoIVar("GOT", p.got.ToNumber());
    q.SetNoIVar("CEK", p.cek.ToNumber());
    q.SetNoIVar("KRE", p.kre.ToNumber());
    q.SetNoIVar("OST", p.ost.ToNumber());
    q.SetNoIVar("ISECAK", p.isecak);
    q.SetNoIVar("PARTNER", p.partner);
    q.SetNoIVar("LNKDOKID", p.lnkDokId);
    q.SetNoIVar("ZAVRSEN", p.zavrsen);
    q.SetNoIVar("STAMPA", p.stampa);
    q.SetNoIVar("RPTTIP", p.rptTip);
    q.SetNoIVar("GODINA", p.godina);
    q.SetNoIVar("MARK", p.mark);
    // dok_godina is written already resolved, so a saved note keeps its year even after the
    // working year changes.
    q.SetNoIVar("DOKGODINA", YearOf(p));
    std::string text = q.Result();
    for (long long oid : p.stavke) {
        TQuery line = Keyed(kLineSql, p.kid, p.dokid);
        line.SetNoIVar("STAV", oid);
        text += line.Result();
    }
    // The note and its line rows are sent as one text.
    return relata::PGEXECREPEATABLE(nullptr, text);
}

std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid) {
    const std::string text = std::string(kLoadSql) +
                             "where kid=$KID and dokid=$DOKID and dok_godina in ($GODINA,'');\r\n";
    TQuery q = Keyed(text.c_str(), kid, dokid);
    q.SetNoIVar("GODINA", WorkingYear());
    auto rows = Read(q.Result());
    if (rows.empty()) return std::nullopt;
    // kid + dokid is the upsert's conflict key, so the first row is the note.
    return rows.front();
}

bool DropPending(const std::string& kid, const std::string& dokid) {
    // Runs the same text DropPendingSql gives, on its own.
    return relata::PGEXECREPEATABLE(nullptr, DropPendingSql(kid, dokid));
}

std::string DropPendingSql(const std::string& kid, const std::string& dokid) {
    return Keyed(kDropSql, kid, dokid).Result();
}

std::vector<PendingReceipt> UnstoredPending(const std::string& kid, const std::string& objekat) {
    TQuery q;
    q.Query = std::string(kLoadSql) +
              "where kid=$KID and left(dokid,3)=$OBJEKAT\r\n"
              "order by stamp, dokid;\r\n";
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("OBJEKAT", objekat);
    std::vector<PendingReceipt> notes = Read(q.Result());
    // Notes whose document already exists in their year are removed, at the cost of up to two
    // queries per note.
    std::erase_if(notes, [](const PendingReceipt& p) { return DocumentStored(p); });
    return notes;
}

bool OtherYear(const PendingReceipt& p) { return YearOf(p) != WorkingYear(); }

std::pair<std::string, std::string> NoteYearPath(const PendingReceipt& p) {
    // An empty pair when the note is of the working year or dokGodina is not a year; an empty
    // dokGodina resolves to the working year and so takes the first test.
    if (!OtherYear(p) || !YearQuery::IsYear(p.dokGodina)) return {};
    // The first statement puts the note's year schema on the search path, and the second restores
    // the working year's path.
    return {"set search_path to public, root, funkcije, posl" + p.dokGodina + ";\r\n",
            YearSearchPath() + "\r\n"};
}

}  // namespace vido
