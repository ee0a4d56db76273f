/*
 * Keeps the durable fiscal note of a receipt on the server. The note is the vido_fiskal row, plus
 * its credit-line oids, its sent and acknowledged sale commands, the start-up's close amount and
 * its payment parts. Each statement is a TQuery text with $-variables keyed by kid and dokid, and
 * it runs through notetrip's Exec, Use or Keep. Writes that need a live note use "insert … select
 * … where exists … returning oid", so WroteRow can tell a missing note from a written row. Ordered
 * records are keyed by red, so a write from a position first deletes every row at or after it.
 * Reads fetch a note and all its records in one select, packed as ';'-separated runs that Runs,
 * CommandsOf and PartsOf unpack.
 */
#include "vido/shell/fiscalnote.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/data/yearquery.h"
#include "vido/shell/fiscalnote_trip.h"
#include "vido/shell/session.h"

namespace vido {

namespace {

// An upsert on (kid,dokid) that sets stamp to now() on an update, followed by a delete of the
// note's credit lines. SavePending appends one kLineSql row per oid after it, so the list is
// replaced whole and never merged.
constexpr const char* kSaveSql =
    "insert into vido_fiskal (kid,dokid,tip,iznos,pl_got,pl_cek,pl_kre,pl_ost,isecak,partner,"
    "lnk_dokid,zavrsen,stampa,rpt_tip,godina,fp_mark,dok_godina,odstampano,zapis,kasir_nista)\r\n"
    "values "
    "($KID,$DOKID,$TIP,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,$LNKDOKID,$ZAVRSEN,$STAMPA,"
    "$RPTTIP,$GODINA,$MARK,$DOKGODINA,$ODSTAMPANO,$ZAPIS,$NISTA)\r\n"
    "on conflict (kid,dokid) do update set tip=excluded.tip,iznos=excluded.iznos,"
    "pl_got=excluded.pl_got,pl_cek=excluded.pl_cek,pl_kre=excluded.pl_kre,pl_ost=excluded.pl_ost,"
    "isecak=excluded.isecak,partner=excluded.partner,lnk_dokid=excluded.lnk_dokid,"
    "zavrsen=excluded.zavrsen,stampa=excluded.stampa,rpt_tip=excluded.rpt_tip,"
    "godina=excluded.godina,fp_mark=excluded.fp_mark,dok_godina=excluded.dok_godina,"
    "odstampano=excluded.odstampano,zapis=excluded.zapis,kasir_nista=excluded.kasir_nista,"
    "stamp=now();"
    "\r\n"
    "delete from vido_fiskal_stav where kid=$KID and dokid=$DOKID;\r\n";

// Appended after kSaveSql's delete, once for each oid in PendingReceipt::stavke.
constexpr const char* kLineSql =
    "insert into vido_fiskal_stav (kid,dokid,stav_oid) values ($KID,$DOKID,$STAV);\r\n";

// The note with what it recorded, in one statement: its credit lines (oids, in order), the
// start-up's close, and its acknowledged and sent commands and payment parts, each as
// "field field ...;" runs in their order.
constexpr const char* kLoadSql =
    "select "
    "f.kid,f.dokid,f.tip,f.iznos,f.pl_got,f.pl_cek,f.pl_kre,f.pl_ost,f.isecak,f.partner,"
    "f.lnk_dokid,f.zavrsen,f.stampa,f.rpt_tip,f.godina,f.fp_mark,f.dok_godina,f.otvoren,"
    "f.odstampano,f.zapis,f.kasir_nista,\r\n"
    "(select string_agg(s.stav_oid::text,';' order by s.oid) from vido_fiskal_stav s\r\n"
    " where s.kid=f.kid and s.dokid=f.dokid) as stavke,\r\n"
    "(select z.iznos::text from vido_fiskal_start z where z.kid=f.kid and z.dokid=f.dokid)\r\n"
    " as zatvoren,\r\n"
    "(select string_agg(a.plu||' '||a.kol||' '||a.cena||' '||a.stavka,';' order by a.red)\r\n"
    " from vido_fiskal_ack a where a.kid=f.kid and a.dokid=f.dokid) as potvrdjeno,\r\n"
    "(select string_agg(t.plu||' '||t.kol||' '||t.cena||' '||t.stavka,';' order by t.red)\r\n"
    " from vido_fiskal_sent t where t.kid=f.kid and t.dokid=f.dokid) as poslato,\r\n"
    "(select string_agg(trim(u.vrsta)||' '||u.iznos,';' order by u.red)\r\n"
    " from vido_fiskal_pay u where u.kid=f.kid and u.dokid=f.dokid) as placeno\r\n"
    "from vido_fiskal f\r\n";

// The line at RED replaces what the note held from there on; a note that is gone takes none.
constexpr const char* kAckSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID and red>=$RED;\r\n"
    "insert into vido_fiskal_ack (kid,dokid,red,plu,kol,cena,stavka)\r\n"
    "select $KID,$DOKID,$RED,$PLU,$KOL,$CENA,$STAVKA\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";

// The command at RED replaces what was sent from there on, and what was acknowledged of it.
constexpr const char* kSentSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID and red>=$RED;\r\n"
    "delete from vido_fiskal_sent where kid=$KID and dokid=$DOKID and red>=$RED;\r\n"
    "insert into vido_fiskal_sent (kid,dokid,red,plu,kol,cena,stavka)\r\n"
    "select $KID,$DOKID,$RED,$PLU,$KOL,$CENA,$STAVKA\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";

// A whole document's commands from RED on replace what was sent and acknowledged from there.
constexpr const char* kSentFromSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID and red>=$RED;\r\n"
    "delete from vido_fiskal_sent where kid=$KID and dokid=$DOKID and red>=$RED;\r\n";
// The clear half of NoteAckedAll. It only deletes, unlike kSentFromSql, which also drops the sent
// rows.
constexpr const char* kAckedFromSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID and red>=$RED;\r\n";
// The row halves that LinesText repeats per command. Each ends with "returning oid", so in one
// text only the last row's oid reaches WroteRow.
constexpr const char* kSentRowSql =
    "insert into vido_fiskal_sent (kid,dokid,red,plu,kol,cena,stavka)\r\n"
    "select $KID,$DOKID,$RED,$PLU,$KOL,$CENA,$STAVKA\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";
constexpr const char* kAckedRowSql =
    "insert into vido_fiskal_ack (kid,dokid,red,plu,kol,cena,stavka)\r\n"
    "select $KID,$DOKID,$RED,$PLU,$KOL,$CENA,$STAVKA\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";

// A document sent anew replaces what the note held, unless a payment was recorded for it.
constexpr const char* kDocumentClearSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID\r\n"
    "and not exists (select 1 from vido_fiskal_pay where kid=$KID and dokid=$DOKID);\r\n"
    "delete from vido_fiskal_sent where kid=$KID and dokid=$DOKID\r\n"
    "and not exists (select 1 from vido_fiskal_pay where kid=$KID and dokid=$DOKID);\r\n";
// This has no "returning" clause, so NoteDocumentSent judges what was written by
// kDocumentCountSql, run after it in the same text.
constexpr const char* kDocumentRowSql =
    "insert into vido_fiskal_sent (kid,dokid,red,plu,kol,cena,stavka)\r\n"
    "select $KID,$DOKID,$RED,$PLU,$KOL,$CENA,$STAVKA\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "and not exists (select 1 from vido_fiskal_pay where kid=$KID and dokid=$DOKID);\r\n";
// One row with two counts: paid > 0 means the rows were skipped because a payment exists, and sent
// must equal the number of commands given.
constexpr const char* kDocumentCountSql =
    "select (select count(*) from vido_fiskal_pay where kid=$KID and dokid=$DOKID) as paid,\r\n"
    "(select count(*) from vido_fiskal_sent where kid=$KID and dokid=$DOKID) as sent;\r\n";

// Returns an oid only when the note exists, so NoteOpening fails for a note that is gone.
constexpr const char* kOpeningSql =
    "update vido_fiskal set otvoren=true where kid=$KID and dokid=$DOKID returning oid;\r\n";

// Read through NotedLines, ordered by position.
constexpr const char* kSentLinesSql =
    "select plu,kol,cena,stavka from vido_fiskal_sent where kid=$KID and dokid=$DOKID order "
    "by red;\r\n";

constexpr const char* kAckedSql =
    "select plu,kol,cena,stavka from vido_fiskal_ack where kid=$KID and dokid=$DOKID order by "
    "red;\r\n";

// Written only for a live note that is not yet completed (zavrsen false). The conflict clause
// keeps at most one close amount per note.
constexpr const char* kStartCloseSql =
    "insert into vido_fiskal_start (kid,dokid,iznos) select $KID,$DOKID,$IZNOS\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID and not zavrsen)\r\n"
    "on conflict (kid,dokid) do update set iznos=excluded.iznos\r\n"
    "returning oid;\r\n";

constexpr const char* kStartCloseDropSql =
    "delete from vido_fiskal_start where kid=$KID and dokid=$DOKID;\r\n";

// Removes the child records first and the note row last, all in one text.
constexpr const char* kDropSql =
    "delete from vido_fiskal_ack where kid=$KID and dokid=$DOKID;\r\n"
    "delete from vido_fiskal_sent where kid=$KID and dokid=$DOKID;\r\n"
    "delete from vido_fiskal_start where kid=$KID and dokid=$DOKID;\r\n"
    "delete from vido_fiskal_stav where kid=$KID and dokid=$DOKID;\r\n"
    "delete from vido_fiskal where kid=$KID and dokid=$DOKID;\r\n";

// The working year, trimmed of blanks, from the application record's "Godina".
std::string WorkingYear() { return rt::AllTrim(SysApp->Get("Godina").Text()); }

// An empty dokGodina stands for the working year. SavePending writes this value, so every saved
// note carries an explicit year.
std::string YearOf(const PendingReceipt& p) {
    return p.dokGodina.empty() ? WorkingYear() : p.dokGodina;
}

// A query with its text and the two key variables set; callers add the rest before Result().
TQuery Keyed(const char* text, const std::string& kid, const std::string& dokid) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    return q;
}

// An empty key when there are no POS settings. Every function that takes only a dokId keys the
// note by this register.
std::string Register() { return SysPos ? SysPos->Get("Kli_Sifra").ToText() : std::string(); }

// An empty result means both "no rows" and "read failed"; only *failed, when given, tells them
// apart. The failed flag is set here and never cleared.
std::vector<FpAckedLine> NotedLines(const char* sql, const std::string& kid,
                                    const std::string& dokid, bool* failed = nullptr) {
    std::vector<FpAckedLine> out;
    auto res = notetrip::Use(Keyed(sql, kid, dokid).Result());
    if (!res) {
        if (failed) *failed = true;
        return out;
    }
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        FpAckedLine line;
        line.plu = res->FieldGet("plu").Int();
        line.kol = res->FieldGet("kol").Double();
        line.cena = rt::Money::FromValue(res->FieldGet("cena"));
        line.line = std::size_t(res->FieldGet("stavka").Int());
        out.push_back(line);
    }
    relata::PGCLOSE(res);
    return out;
}

// The runs of a text column ("a b c;d e f"), each split at its blanks; none for NULL.
std::vector<std::vector<std::string>> Runs(const rt::Value& v) {
    std::vector<std::vector<std::string>> out;
    // A NULL column, which the subselects give when there are no child rows, yields no runs. Blank
    // fields are dropped, so "1  2.000 3.50 0" still gives four fields.
    if (!v.IsText()) return out;
    for (const std::string& run : rt::Split(v.Text(), ";")) {
        std::vector<std::string> fields;
        for (const std::string& f : rt::Split(run, " "))
            if (!f.empty()) fields.push_back(f);
        if (!fields.empty()) out.push_back(std::move(fields));
    }
    return out;
}

// Commands as "plu kol cena stavka" runs; false when one does not read as such.
bool CommandsOf(const rt::Value& v, std::vector<FpAckedLine>* out) {
    // The first run that lacks exactly four fields or a numeric price stops the parse with false.
    // Commands parsed before it stay in *out. plu and stavka go through atoll, so non-digits read
    // as 0.
    for (const std::vector<std::string>& f : Runs(v)) {
        const std::optional<rt::Money> cena =
            f.size() == 4 ? rt::Money::FromNumeric(f[2]) : std::nullopt;
        if (!cena) return false;
        FpAckedLine line;
        line.plu = std::atoll(f[0].c_str());
        line.kol = std::strtod(f[1].c_str(), nullptr);
        line.cena = *cena;
        line.line = std::size_t(std::atoll(f[3].c_str()));
        out->push_back(line);
    }
    return true;
}

// Payment parts as "kind amount" runs; false when one does not read as such.
bool PartsOf(const rt::Value& v, std::vector<FpPaidPart>* out) {
    // Each run needs exactly two fields and a numeric amount. The kind "K" is Card, "C" is Cheque,
    // and any other kind is Cash.
    for (const std::vector<std::string>& f : Runs(v)) {
        const std::optional<rt::Money> amount =
            f.size() == 2 ? rt::Money::FromNumeric(f[1]) : std::nullopt;
        if (!amount) return false;
        out->push_back({f[0] == "K"   ? FpPaidPart::Card
                        : f[0] == "C" ? FpPaidPart::Cheque
                                      : FpPaidPart::Cash,
                        *amount});
    }
    return true;
}

// The notes the statement selects, each with what it recorded; *failed when the read failed.
std::vector<PendingReceipt> Read(const std::string& sql, bool* failed) {
    // A read error sets *failed and returns nothing. An unparsable run also sets *failed, but the
    // note is still returned with what was parsed. *failed is never reset here, so callers clear
    // it first.
    std::vector<PendingReceipt> out;
    auto res = notetrip::Use(sql);
    if (!res) {
        *failed = true;
        return out;
    }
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
        p.opened = res->FieldGet("otvoren").Bool();
        // A negative value (SavePending writes -1) means the printed-line count is not decided, so
        // printedLines stays empty.
        if (const long long n = res->FieldGet("odstampano").Int(); n >= 0)
            p.printedLines = std::size_t(n);
        p.recorded = res->FieldGet("zapis").Int() >= 1;
        p.saidNothing = res->FieldGet("kasir_nista").Bool();
        // Each stavke run holds one oid with no blanks, so the run's first field is the whole oid.
        for (const std::vector<std::string>& oid : Runs(res->FieldGet("stavke")))
            p.stavke.push_back(std::atoll(oid.front().c_str()));
        // A NULL reads as an empty text, never as 0.00.
        if (const rt::Value closed = res->FieldGet("zatvoren"); closed.IsText())
            p.closedAtStart = rt::Money::FromNumeric(rt::AllTrim(closed.Text()));
        // The parts are parsed into a local and then moved in, so every note read here has paid
        // set, even if empty. This is how a read note differs from one that was never read from
        // the server.
        std::vector<FpPaidPart> paid;
        if (!CommandsOf(res->FieldGet("potvrdjeno"), &p.acked) ||
            !CommandsOf(res->FieldGet("poslato"), &p.sent) ||
            !PartsOf(res->FieldGet("placeno"), &paid))
            *failed = true;
        p.paid = std::move(paid);
        out.push_back(std::move(p));
    }
    relata::PGCLOSE(res);
    return out;
}

// Whether the note's document is stored in its year's schema (a year without sales tables
// holds none).
bool DocumentStored(const PendingReceipt& p) {
    const std::string year = YearOf(p);
    if (!YearQuery::IsYear(year)) return false;
    const std::string table = "posl" + year + ".vido_dok";
    TQuery exists;
    exists.Query = "select to_regclass($TABLE) is not null;\r\n";
    exists.SetNoIVar("TABLE", table);
    if (!relata::PGGET(nullptr, exists.Result()).Bool()) return false;
    const std::string sql =
        "select count(*) from " + table + " where kid=$KID and dokid=$DOKID;\r\n";
    return relata::PGGET(nullptr, Keyed(sql.c_str(), p.kid, p.dokid).Result()).Int() > 0;
}

}  // namespace

bool FpAckedLine::operator==(const FpAckedLine& o) const {
    // The quantity is compared at three decimals: 1.0004 and 1.0 both round to 1000 and are equal.
    // The price and line must match exactly.
    return plu == o.plu && cena == o.cena && line == o.line &&
           std::llround(kol * 1000) == std::llround(o.kol * 1000);
}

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
    // Upl is the sum of the four payment kinds. For example, got 10, cek 0, kre 5 and ost 0 give
    // Upl 15, while Izn keeps the total due.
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
    q.SetNoIVar("DOKGODINA", YearOf(p));
    // No printed-line count is stored as -1, which Read turns back into an empty value.
    q.SetNoIVar("ODSTAMPANO", rt::Number(p.printedLines ? double(*p.printedLines) : -1.0, 0));
    // A note read as written by an earlier version stays so when it is written again.
    q.SetNoIVar("ZAPIS", rt::Number(p.recorded ? 1.0 : 0.0, 0));
    q.SetNoIVar("NISTA", p.saidNothing);
    // The upsert, the credit-line delete and every kLineSql row go in one text and one Exec.
    std::string text = q.Result();
    for (long long oid : p.stavke) {
        TQuery line = Keyed(kLineSql, p.kid, p.dokid);
        line.SetNoIVar("STAV", oid);
        text += line.Result();
    }
    return notetrip::Exec(text);
}

std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid) {
    bool failed = false;
    // Drops the failed flag, so a read error and a missing note both give nothing.
    return LoadPending(kid, dokid, &failed);
}

std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid,
                                          bool* failed) {
    const std::string text =
        std::string(kLoadSql) +
        "where f.kid=$KID and f.dokid=$DOKID and f.dok_godina in ($GODINA,'');\r\n";
    TQuery q = Keyed(text.c_str(), kid, dokid);
    q.SetNoIVar("GODINA", WorkingYear());
    *failed = false;
    auto rows = Read(q.Result(), failed);
    // A read failure gives nothing even when a row came back. Only the first matching row is
    // returned.
    if (rows.empty() || *failed) return std::nullopt;
    return rows.front();
}

bool DropPending(const std::string& kid, const std::string& dokid) {
    return notetrip::Exec(DropPendingSql(kid, dokid));
}

std::string DropPendingSql(const std::string& kid, const std::string& dokid) {
    // Only the text, to be run in one text with the document's insert, so that the note and the
    // document change together.
    return Keyed(kDropSql, kid, dokid).Result();
}

std::vector<PendingReceipt> UnstoredPending(const std::string& kid, const std::string& objekat,
                                            bool* failed) {
    TQuery q;
    // The object is matched against the first three characters of dokid. Ordering by stamp then
    // dokid puts the newest note last, which NoteClosingAtStart relies on.
    q.Query = std::string(kLoadSql) +
              "where f.kid=$KID and left(f.dokid,3)=$OBJEKAT\r\n"
              "order by f.stamp, f.dokid;\r\n";
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("OBJEKAT", objekat);
    bool unread = false;
    std::vector<PendingReceipt> notes = Read(q.Result(), &unread);
    // The filter below runs even after a failed read, so the notes returned may be partial.
    // DocumentStored makes one or two queries per note.
    if (failed) *failed = unread;
    std::erase_if(notes, [](const PendingReceipt& p) { return DocumentStored(p); });
    return notes;
}

namespace {
// Declared here so that NoteStartClose can use it; it is defined below with the line helpers.
bool WroteRow(const std::string& text);
}  // namespace

bool NoteStartClose(const std::string& kid, const std::string& dokid,
                    std::optional<rt::Money> amount) {
    // Without an amount, the record is deleted. This succeeds when Exec does, whether or not a
    // record existed.
    if (!amount) return notetrip::Exec(Keyed(kStartCloseDropSql, kid, dokid).Result());
    TQuery q = Keyed(kStartCloseSql, kid, dokid);
    q.SetNoIVar("IZNOS", amount->ToNumber());
    return WroteRow(q.Result());
}

namespace {

// One sale command of the note in the statement given, filled.
std::string LineText(const char* sql, const std::string& dokId, std::size_t pos,
                     const FpAckedLine& line) {
    // Keyed by the settings' register. pos becomes red, and the quantity is kept to three
    // decimals.
    TQuery q = Keyed(sql, Register(), dokId);
    q.SetNoIVar("RED", rt::Number(double(pos), 0));
    q.SetNoIVar("PLU", rt::Number(double(line.plu), 0));
    q.SetNoIVar("KOL", rt::Number(line.kol, 3));
    q.SetNoIVar("CENA", line.cena.ToNumber());
    q.SetNoIVar("STAVKA", rt::Number(double(line.line), 0));
    return q.Result();
}

// Runs a text whose last statement returns the oid of the row it wrote: true when it wrote
// one (a note that is gone takes none).
bool WroteRow(const std::string& text) {
    // Success needs exactly one result row with a positive oid. The insert-where-exists gives no
    // row when the note is gone, so that is false too.
    auto res = notetrip::Use(text);
    if (!res) return false;
    const rt::Value oid = res->rows == 1 ? res->FieldGet("oid") : rt::Value();
    relata::PGCLOSE(res);
    return oid.IsNumber() && oid.Int() > 0;
}

// The statement that clears the note's commands from `from` on, and those commands, filled.
std::string LinesText(const char* clear, const char* row, const std::string& dokId,
                      std::size_t from, const std::vector<FpAckedLine>& lines) {
    // With from 2 and three commands, this clears red >= 2 and then writes red 2, 3 and 4.
    TQuery q = Keyed(clear, Register(), dokId);
    q.SetNoIVar("RED", rt::Number(double(from), 0));
    std::string text = q.Result();
    for (std::size_t i = 0; i < lines.size(); ++i) text += LineText(row, dokId, from + i, lines[i]);
    return text;
}

}  // namespace

bool NoteSentAll(const std::string& dokId, std::size_t from,
                 const std::vector<FpAckedLine>& lines) {
    // The statements run as one: every row is there, or none is (the last one tells).
    const std::string text = LinesText(kSentFromSql, kSentRowSql, dokId, from, lines);
    // With no commands, the text only clears, so success is Exec's own answer; no row oid can be
    // checked.
    return lines.empty() ? notetrip::Exec(text) : WroteRow(text);
}

DocumentNoted NoteDocumentSent(const std::string& dokId, const std::vector<FpAckedLine>& lines) {
    // The clear, the rows and the counts go in one round trip. The clear and row statements are
    // all skipped while any payment part exists.
    auto res = notetrip::Use(LinesText(kDocumentClearSql, kDocumentRowSql, dokId, 0, lines) +
                             Keyed(kDocumentCountSql, Register(), dokId).Result());
    if (!res) return DocumentNoted::Failed;
    // A result without exactly one row gives -1 for both counts, which ends in Failed.
    const long long paid = res->rows == 1 ? res->FieldGet("paid").Int() : -1;
    const long long sent = res->rows == 1 ? res->FieldGet("sent").Int() : -1;
    relata::PGCLOSE(res);
    if (paid > 0) return DocumentNoted::Paid;
    // A note that is gone takes no row.
    return paid == 0 && sent == (long long)lines.size() ? DocumentNoted::Written
                                                        : DocumentNoted::Failed;
}

bool NoteAckedAll(const std::string& dokId, std::size_t from,
                  const std::vector<FpAckedLine>& lines) {
    // Only queued with Keep, to go out with the note's next round trip; success is always reported
    // here.
    notetrip::Keep(LinesText(kAckedFromSql, kAckedRowSql, dokId, from, lines));
    return true;
}

bool NoteOpening(const std::string& dokId) {
    // False when no note exists for the register and dokId, or the server refused.
    return WroteRow(Keyed(kOpeningSql, Register(), dokId).Result());
}

bool NoteSent(const std::string& dokId, std::size_t pos, const FpAckedLine& line) {
    // The clear and the insert run as one text; the insert's oid decides success.
    return WroteRow(LineText(kSentSql, dokId, pos, line));
}

std::vector<FpAckedLine> NotedSent(const std::string& dokId) {
    return NotedLines(kSentLinesSql, Register(), dokId);
}

bool NoteAcked(const std::string& dokId, std::size_t pos, const FpAckedLine& line) {
    // Queued like NoteAckedAll; any failure shows up in the round trip that carries it.
    notetrip::Keep(LineText(kAckSql, dokId, pos, line));
    return true;
}

std::vector<FpAckedLine> NotedAcked(const std::string& dokId) {
    return NotedLines(kAckedSql, Register(), dokId);
}

std::optional<std::size_t> AckedPrefix(const std::vector<FpAckedLine>& acked,
                                       const std::vector<FpAckedLine>& lines) {
    // With acked [a,b] and lines [a,b,c] the result is 2. With acked [a,c] it is nothing. With no
    // acked lines it is 0. Acked lines longer than the lines also give nothing.
    if (acked.size() > lines.size() || !std::equal(acked.begin(), acked.end(), lines.begin()))
        return std::nullopt;
    return acked.size();
}

bool OtherYear(const PendingReceipt& p) { return YearOf(p) != WorkingYear(); }

std::pair<std::string, std::string> NoteYearPath(const PendingReceipt& p) {
    // Empty for the working year, and also for another year whose dokGodina is not a valid year.
    // The second statement restores YearSearchPath().
    if (!OtherYear(p) || !YearQuery::IsYear(p.dokGodina)) return {};
    return {"set search_path to public, root, funkcije, posl" + p.dokGodina + ";\r\n",
            YearSearchPath() + "\r\n"};
}

}  // namespace vido
