/*
 * Gathers what is needed to settle a noted receipt: the note's evidence, the document's lines read
 * in the note's year, and, when asked, the device's last receipt for the amount of all lines.
 */
#include "vido/sale/settleevidence.h"

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

namespace {

// The document's lines in entry order, from the note's year, with the article's name.
constexpr const char* kDocLinesSql =
    "select coalesce(a.naziv,s.sifra) as naziv,s.kol,s.cena\r\n"
    "from vido_stav s left join artikli a on a.sifra=s.sifra\r\n"
    "where s.kid=$KID and s.dokid=$DOKID order by s.dokstav;\r\n";

}  // namespace

std::optional<std::vector<BeginningLine>> DocumentLines(const PendingReceipt& p) {
    std::vector<BeginningLine> out;
    const auto [enter, leave] = NoteYearPath(p);
    // When the statement that enters the year fails, the lines are not read at all.
    if (!enter.empty() && !relata::PGEXEC(nullptr, enter)) return std::nullopt;
    TQuery q;
    q.Query = kDocLinesSql;
    q.SetNoIVar("KID", p.kid);
    q.SetNoIVar("DOKID", p.dokid);
    auto res = relata::PGUSE(nullptr, q.Result());
    if (res) {
        for (res->GoTop(); !res->Eof(); res->Skip())
            out.push_back({rt::AllTrim(res->FieldGet("naziv").ToText()),
                           res->FieldGet("kol").Double(),
                           rt::Money::FromValue(res->FieldGet("cena"))});
        relata::PGCLOSE(res);
    }
    // The leave statement runs whether or not the query succeeded, before the failure is reported.
    if (!leave.empty()) relata::PGEXEC(nullptr, leave);
    if (!res) return std::nullopt;
    return out;
}

SettleEvidence LoadEvidence(TFpDriver* fp, const PendingReceipt& p, bool ask) {
    SettleEvidence ev{EvidenceOf(fp, p), DocumentLines(p), std::nullopt, fp && fp->TakesWhole()};
    // The device is asked only when there is a driver, ask is set, the lines were read and
    // NothingWent does not hold for the evidence.
    if (!fp || !ask || !ev.doc || NothingWent(ev.e)) return ev;
    // The receipt asked about is the one of every sent line.
    const NotePrinted all = NoteBeginnings(p, *ev.doc, ev.takesWhole, ev.e.recorded).back();
    ev.device = fp->LastReceipt(p.mark, all.amount);
    return ev;
}

}  // namespace vido
