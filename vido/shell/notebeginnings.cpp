/*
 * Works out how much of a pending receipt the fiscal device printed before an earlier run stopped.
 * DocLines reads the document's stored lines from the note's year. NoteBeginnings walks the lines
 * the driver sent or had acknowledged, recording each point where a whole document line was
 * completed, with the running amount. PrintedByDevice asks the device once and matches its amount
 * against those beginnings. BeginningLines shows a chosen beginning, and MoveUnprintedSql moves
 * the lines after it to another document id.
 */
#include "vido/shell/notebeginnings.h"

#include <cmath>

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

// Keeps the first $KEEP lines by dokstav under the document and moves every later line to $NEXT.
constexpr const char* kMoveSql =
    "update vido_stav set dokid=$NEXT where kid=$KID and dokid=$DOKID and dokstav not in "
    "(select dokstav from vido_stav where kid=$KID and dokid=$DOKID order by dokstav "
    "limit $KEEP);\r\n";

// Quantities are compared in thousandths, so a line of 0.3 sent as 0.1 and 0.2 still adds up to
// 300.
long long Thousandths(double kol) { return std::llround(kol * 1000); }

TQuery Keyed(const char* text, const PendingReceipt& p) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", p.kid);
    q.SetNoIVar("DOKID", p.dokid);
    return q;
}

struct DocLine {
    std::string naziv;
    double kol = 0;
    rt::Money cena;
};

std::vector<DocLine> DocLines(const PendingReceipt& p) {
    std::vector<DocLine> out;
    // enter switches to the note's year when needed; leave switches back after reading, even when
    // no result came.
    const auto [enter, leave] = NoteYearPath(p);
    if (!enter.empty()) relata::PGEXEC(nullptr, enter);
    auto res = relata::PGUSE(nullptr, Keyed(kDocLinesSql, p).Result());
    if (res) {
        for (res->GoTop(); !res->Eof(); res->Skip())
            out.push_back({rt::AllTrim(res->FieldGet("naziv").ToText()),
                           res->FieldGet("kol").Double(),
                           rt::Money::FromValue(res->FieldGet("cena"))});
        relata::PGCLOSE(res);
    }
    if (!leave.empty()) relata::PGEXEC(nullptr, leave);
    return out;
}

}  // namespace

std::vector<NotePrinted> NoteBeginnings(const PendingReceipt& p) {
    const std::vector<DocLine> doc = DocLines(p);
    // A driver that records no line sent has its acknowledged ones, if any: the device may
    // hold more than those, up to the whole sale.
    const bool written = !p.sent.empty();
    // Starts with the empty beginning (no lines, zero amount), so a device that printed nothing is
    // matched too.
    std::vector<NotePrinted> out{{}};
    long long kol = 0;
    rt::Money amount;
    for (const FpAckedLine& s : written ? p.sent : p.acked) {
        // Each piece must belong to the next unfinished document line and lie within the document;
        // the first that does not ends the walk.
        if (s.line != out.back().lines || s.line >= doc.size()) break;
        kol += Thousandths(s.kol);
        amount += s.Amount();
        if (kol == Thousandths(doc[s.line].kol)) {
            out.push_back({s.line + 1, amount, false, s.line + 1 == doc.size()});
            kol = 0;
        }
    }
    // Only acknowledged lines were known, so the whole sale, at the document's total p.iznos, is
    // kept as a further beginning.
    if (!written && !doc.empty() && !out.back().whole)
        out.push_back({doc.size(), p.iznos, false, true});
    return out;
}

std::vector<NotePrinted> BeginningsOf(const std::vector<NotePrinted>& beginnings,
                                      rt::Money amount) {
    std::vector<NotePrinted> out;
    for (const NotePrinted& b : beginnings)
        if (b.amount == amount) out.push_back(b);
    return out;
}

NoteVerdict PrintedByDevice(TFpDriver& fp, const PendingReceipt& p) {
    NoteVerdict v;
    const std::vector<NotePrinted> beginnings = NoteBeginnings(p);
    // Asked once: some devices tell what they know of the last receipt only once.
    const FpPrinted printed = fp.Printed(p.mark, beginnings.back().amount);
    if (printed == FpPrinted::Open) {
        v.kind = NoteVerdict::Kind::Open;
        v.printed.open = true;
        return v;
    }
    // No means nothing was printed; Yes means the last beginning was printed; otherwise the amount
    // is read through DeviceAmount.
    if (printed == FpPrinted::No) v.device = rt::Money();
    else if (printed == FpPrinted::Yes) v.device = beginnings.back().amount;
    else v.device = DeviceAmount(fp, p);
    // With no amount known, every beginning stays a choice and the kind is left as default.
    if (!v.device) {
        v.choices = beginnings;
        return v;
    }
    v.choices = BeginningsOf(beginnings, *v.device);
    // No beginning with that amount gives NoMatch; exactly one is taken as printed; several stay
    // as choices.
    if (v.choices.empty()) {
        v.kind = NoteVerdict::Kind::NoMatch;
    } else if (v.choices.size() == 1) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = v.choices.front();
        v.choices.clear();
    }
    return v;
}

std::vector<std::string> BeginningLines(const PendingReceipt& p, const NotePrinted& b) {
    std::vector<std::string> out;
    const std::vector<DocLine> doc = DocLines(p);
    // Takes the first b.lines document lines, never more than the document holds.
    for (std::size_t i = 0; i < b.lines && i < doc.size(); ++i)
        out.push_back(doc[i].naziv + " " + rt::NTRIM(rt::Number(doc[i].kol, 3)) + " x " +
                      rt::NTRIM(doc[i].cena.ToNumber()));
    return out;
}

std::string MoveUnprintedSql(const PendingReceipt& p, std::size_t keep, const std::string& next) {
    TQuery q = Keyed(kMoveSql, p);
    q.SetNoIVar("NEXT", next);
    // keep is written as a number with no decimals for the LIMIT.
    q.SetNoIVar("KEEP", rt::Number(double(keep), 0));
    return q.Result();
}

}  // namespace vido
