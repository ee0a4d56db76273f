/*
 * Keeps the records tying the copies a collection puts on its receipt to the credit lines they
 * copy. UnavailableLines locks the lines and names those that cannot be collected now; HoldLines
 * then clears rows that hold nothing and inserts one vido_naplata row per copy, both inside a
 * transaction the caller opens. TakeBackCopies removes the records and the copies in one
 * statement, and NoCollectionCopies uses it as a gate before any closing. The statements are built
 * from SQL templates through TQuery, with the year, the comma list of line oids and the
 * standing-holds subquery filled in.
 */
#include "vido/sale/creditheld.h"

#include <memory>
#include <set>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/yearquery.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/tmain.h"
#include "vido/shell/creditholds.h"
#include "vido/shell/docnumbers.h"

namespace vido {

// Removes every hold record of the stored document; $KLIJENT and $DOKID are filled by the store's
// template, not here.
const char* const kReleaseHeldSql =
    "delete from vido_naplata where kid=$KLIJENT and dokid=$DOKID;\r\n";

const char* const kCopiesStand =
    "Stavke naplate veresije nisu uklonjene sa racuna.\r\nTo nisu prodate stavke: racun se ne "
    "moze zatvoriti dok se ne uklone, a sledece zatvaranje racuna ih uklanja.";

namespace {

constexpr const char* kCopiesTaken =
    "Stavke naplate veresije su uklonjene sa racuna: naplata nije izvrsena, stavke veresije su "
    "ostale nenaplacene.\r\nRacun nije zatvoren.";

// The lines locked first, then read anew: what another register wrote before it let them go
// is seen.
constexpr const char* kLockSql =
    "select oid from posl@GODINA.vido_stav where oid in (@LINES) order by oid for update;\r\n";
// drzi is the lowest dokid among standing holds on the line, leaving out the receipt's own kid +
// dokid, so the receipt's own copies do not refuse it; an empty drzi means no other receipt holds
// the line.
constexpr const char* kStateSql =
    "select s.oid, right(s.dokid,6) as broj, s.dokstav, coalesce(a.naziv,s.sifra) as naziv, "
    "s.iznos, s.stt_ver,\r\n"
    "coalesce((select min(h.dokid) from (@HOLDS) h where h.godina=$GODINA and "
    "h.stav_oid=s.oid\r\n"
    "and not (h.kid=$KID and h.dokid=$DOKID)), '') as drzi\r\n"
    "from posl@GODINA.vido_stav s left join artikli a on a.sifra=s.sifra\r\n"
    "where s.oid in (@LINES) order by s.dokid, s.dokstav;\r\n";

// A line whose stt_ver is false is treated as collected, so these are the lines no longer owed.
constexpr const char* kOwedNoMoreSql =
    "select right(s.dokid,6) as broj, s.dokstav, coalesce(a.naziv,s.sifra) as naziv, s.iznos\r\n"
    "from posl@GODINA.vido_stav s left join artikli a on a.sifra=s.sifra\r\n"
    "where s.oid in (@LINES) and not s.stt_ver order by s.dokid, s.dokstav;\r\n";

// The rows of those lines that hold nothing go: a note's line left by its note would stop
// the next note of the line.
constexpr const char* kStaleSql =
    "delete from vido_naplata where godina=$GODINA and stav_oid in (@LINES)\r\n"
    "and oid not in (select zapis from (@HOLDS) h);\r\n"
    "delete from vido_fiskal_stav where godina=$GODINA and stav_oid in (@LINES)\r\n"
    "and oid not in (select zapis from (@HOLDS) h);\r\n";
constexpr const char* kHoldSql =
    "insert into vido_naplata (kid,dokid,kopija,godina,stav_oid) values ";

// The CTE deletes the receipt's records and passes their copy oids to the second delete; copies
// with stt_rob set are kept, so the rows returned can be fewer than the records removed.
constexpr const char* kTakeBackSql =
    "with h as (delete from vido_naplata where kid=$KID and dokid=$DOKID returning kopija)\r\n"
    "delete from vido_stav c using h where c.oid=h.kopija and c.kid=$KID and c.dokid=$DOKID "
    "and not c.stt_rob returning c.oid;\r\n";

// Joins the oids with commas: {12, 40, 7} gives "12,40,7", and an empty vector gives an empty
// string, which callers avoid by returning early when there are no lines.
std::string OidList(const std::vector<long long>& oids) {
    std::string list;
    for (long long oid : oids) list += (list.empty() ? "" : ",") + std::to_string(oid);
    return list;
}

// Fills the year, the oid list and the standing-holds subquery that every statement here uses; the
// last two are passed tagged as SQL text.
TQuery Of(const std::string& text, const std::string& godina, const std::vector<long long>& lines) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("GODINA", godina);
    q.SetNoIVar("LINES", rt::Value::Tagged(OidList(lines), rt::TextTag::Sql));
    q.SetNoIVar("HOLDS", rt::Value::Tagged(StandingHoldsSql(), rt::TextTag::Sql));
    return q;
}

// The rows of a statement that succeeded; null when it failed (the connection said why).
std::shared_ptr<relata::TResult> Read(const std::string& sql) {
    auto res = relata::PGUSE(nullptr, sql);
    // A result is kept only when the connection reports no failure; otherwise it is closed and
    // null is returned.
    if (res && oPg && oPg->LastFailure().kind == relata::PgFailure::Kind::None) return res;
    relata::PGCLOSE(res);
    return nullptr;
}

// A credit line as the list shows it.
std::string LineName(relata::TResult& r) {
    // Built as trimmed broj, "/", dokstav, trimmed name and formatted amount: broj "000123" with
    // dokstav 2 gives "000123/2 " followed by the name and the amount.
    return rt::AllTrim(r.FieldGet("broj").ToText()) + "/" + r.FieldGet("dokstav").ToText() + " " +
           rt::AllTrim(r.FieldGet("naziv").ToText()) + " " +
           AmountText(rt::Money::FromValue(r.FieldGet("iznos")));
}

}  // namespace

std::optional<std::vector<std::string>> UnavailableLines(const std::string& godina,
                                                         const std::vector<long long>& lines,
                                                         const std::string& kid,
                                                         const std::string& dokid) {
    // No lines leaves nothing to lock: an empty list, meaning all can be collected, rather than a
    // refusal.
    if (lines.empty()) return std::vector<std::string>{};
    // A godina that is not a year cannot name a schema, so it is handled as a refusal.
    if (!YearQuery::IsYear(godina)) return std::nullopt;
    // The lock runs first in the same text, so the state read after it shows what other registers
    // wrote before they released the rows.
    TQuery q = Of(std::string(kLockSql) + kStateSql, godina, lines);
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    auto res = Read(q.Result());
    if (!res) return std::nullopt;
    std::vector<std::string> out;
    std::set<long long> found;
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        found.insert(res->FieldGet("oid").Int());
        const std::string holder = rt::AllTrim(res->FieldGet("drzi").ToText());
        // Already collected is checked before a holder, so a line that is both collected and held
        // shows only the first reason.
        if (!res->FieldGet("stt_ver").Bool()) out.push_back(LineName(*res) + ": vec je naplacena");
        else if (!holder.empty())
            out.push_back(LineName(*res) + ": u naplati na racunu " + DokIdPicture(holder));
    }
    relata::PGCLOSE(res);
    // Any requested oid that came back in no row is named as missing, so every line that cannot be
    // collected is listed.
    for (long long oid : lines)
        if (!found.contains(oid)) out.push_back("stavka " + std::to_string(oid) + ": ne postoji");
    return out;
}

std::string UnavailableText(const std::vector<std::string>& lines) {
    std::string text = "Ove stavke veresije se sada ne mogu naplatiti:";
    for (const std::string& l : lines) text += "\r\n" + l;
    return text + "\r\nNaplata nije izvrsena.";
}

bool HoldLines(const std::string& kid, const std::string& dokid, const std::string& godina,
               const std::vector<HeldLine>& held) {
    // No copies: success without touching the server.
    if (held.empty()) return true;
    std::vector<long long> lines;
    for (const HeldLine& h : held) lines.push_back(h.line);
    // Rows that hold nothing are deleted before the insert in the same text, so a leftover row
    // does not block the new hold. A single multi-row insert follows: two copies give "values
    // (k,d,c1,g,l1),(k,d,c2,g,l2);".
    std::string text = Of(kStaleSql, godina, lines).Result() + kHoldSql;
    for (std::size_t i = 0; i < held.size(); ++i) {
        TQuery row;
        row.Query = "($KID,$DOKID,$COPY,$GODINA,$LINE)";
        row.SetNoIVar("KID", kid);
        row.SetNoIVar("DOKID", dokid);
        row.SetNoIVar("COPY", held[i].copy);
        row.SetNoIVar("GODINA", godina);
        row.SetNoIVar("LINE", held[i].line);
        text += (i ? "," : "") + row.Result();
    }
    return relata::PGEXEC(nullptr, text + ";\r\n");
}

CreditLines NoLongerOwed(const std::string& godina, const std::vector<long long>& lines) {
    CreditLines out;
    // An empty list or an unusable year gives no names and a zero amount, and so does a failed
    // read.
    if (lines.empty() || !YearQuery::IsYear(godina)) return out;
    auto res = Read(Of(kOwedNoMoreSql, godina, lines).Result());
    if (!res) return out;
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        out.names.push_back(LineName(*res));
        out.amount += rt::Money::FromValue(res->FieldGet("iznos"));
    }
    relata::PGCLOSE(res);
    return out;
}

std::optional<long long> TakeBackCopies(const std::string& kid, const std::string& dokid) {
    TQuery q;
    q.Query = kTakeBackSql;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    auto res = Read(q.Result());
    if (!res) return std::nullopt;
    // rows counts the copy oids the statement returned, that is the copies actually deleted.
    const long long gone = res->rows;
    relata::PGCLOSE(res);
    return gone;
}

bool NoCollectionCopies(TMain& w) {
    // A receipt without a number can have no recorded copies.
    if (w.DokId.empty()) return true;
    const std::optional<long long> gone =
        TakeBackCopies(SysPos->Get("Kli_Sifra").ToText(), w.DokId);
    // The closing goes on only when the take-back succeeded and removed nothing.
    if (gone && *gone == 0) return true;
    // Copies went, or may still stand: the lines are reloaded and the total recomputed before the
    // cashier is told, so the screen matches the database.
    w.Ds->ReFresh();
    w.SetIznos(w.LinesTotal());
    // A count means the copies were taken back; no count means the server refused and they still
    // stand.
    rt::MsgBox(gone ? kCopiesTaken : kCopiesStand, "Paznja");
    return false;
}

}  // namespace vido
