#include "vido/sale/beginnings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

constexpr const char* kMoveSql =
    "update vido_stav set dokid=$NEXT where kid=$KID and dokid=$DOKID and dokstav not in "
    "(select dokstav from vido_stav where kid=$KID and dokid=$DOKID order by dokstav "
    "limit $KEEP);\r\n";

constexpr const char* kDropSql =
    "delete from vido_stav where kid=$KID and dokid=$DOKID and dokstav not in "
    "(select dokstav from vido_stav where kid=$KID and dokid=$DOKID order by dokstav "
    "limit $KEEP);\r\n";

long long Thousandths(double kol) { return std::llround(kol * 1000); }

TQuery Keyed(const char* text, const PendingReceipt& p) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", p.kid);
    q.SetNoIVar("DOKID", p.dokid);
    return q;
}

// The beginnings of whole document lines that commands (sent or acknowledged, in order) make,
// shortest first, the empty one included; a line given in part ends them.
std::vector<NotePrinted> WholeLines(const std::vector<FpAckedLine>& commands,
                                    const std::vector<BeginningLine>& doc) {
    std::vector<NotePrinted> out{{}};
    long long kol = 0;
    rt::Money amount;
    for (const FpAckedLine& s : commands) {
        if (s.line != out.back().lines || s.line >= doc.size()) break;
        kol += Thousandths(s.kol);
        amount += s.Amount();
        if (kol == Thousandths(doc[s.line].kol)) {
            out.push_back({s.line + 1, amount, s.line + 1 == doc.size()});
            kol = 0;
        }
    }
    return out;
}

rt::Money Sum(const std::vector<FpPaidPart>& parts) {
    rt::Money sum;
    for (const FpPaidPart& part : parts) sum += part.amount;
    return sum;
}

}  // namespace

std::optional<std::vector<BeginningLine>> DocumentLines(const PendingReceipt& p) {
    std::vector<BeginningLine> out;
    const auto [enter, leave] = NoteYearPath(p);
    if (!enter.empty() && !relata::PGEXEC(nullptr, enter)) return std::nullopt;
    auto res = relata::PGUSE(nullptr, Keyed(kDocLinesSql, p).Result());
    if (res) {
        for (res->GoTop(); !res->Eof(); res->Skip())
            out.push_back({rt::AllTrim(res->FieldGet("naziv").ToText()),
                           res->FieldGet("kol").Double(),
                           rt::Money::FromValue(res->FieldGet("cena"))});
        relata::PGCLOSE(res);
    }
    if (!leave.empty()) relata::PGEXEC(nullptr, leave);
    if (!res) return std::nullopt;
    return out;
}

NoteEvidence EvidenceOf(const TFpDriver* fp, const PendingReceipt& p) {
    NoteEvidence e{p, p.paid ? *p.paid : NotedPaid(p.dokid)};
    e.recorded = p.recorded && fp && fp->WritesAhead();
    e.paidWithDocument = fp && fp->PaysWithDocument();
    return e;
}

std::optional<std::vector<NotePrinted>> NoteBeginnings(const PendingReceipt& p, bool whole,
                                                       bool recorded, std::size_t* acked) {
    const std::optional<std::vector<BeginningLine>> read = DocumentLines(p);
    if (!read) return std::nullopt;
    const std::vector<BeginningLine>& doc = *read;
    if (acked) *acked = WholeLines(p.acked, doc).back().lines;
    // A note not known to record every line sent has its acknowledged ones, if any: the device
    // may hold more than those, up to the whole sale.
    const bool written = recorded || !p.sent.empty();
    std::vector<NotePrinted> out = WholeLines(written ? p.sent : p.acked, doc);
    if (!written && !doc.empty() && !out.back().whole) out.push_back({doc.size(), p.iznos, true});
    // A document handed over whole prints all of it or nothing.
    if (whole && out.size() > 2) out.erase(out.begin() + 1, out.end() - 1);
    return out;
}

std::vector<NotePrinted> Finishable(const NoteEvidence& e,
                                    const std::vector<NotePrinted>& beginnings, std::size_t acked) {
    const PendingReceipt& p = e.note;
    std::vector<NotePrinted> out{beginnings.front()};
    auto possible = [acked](const NotePrinted& b) { return b.lines > 0 && b.lines >= acked; };
    if (!e.recorded) {
        std::copy_if(beginnings.begin() + 1, beginnings.end(), std::back_inserter(out), possible);
        return out;
    }
    if (p.closedAtStart) {
        // The start-up's close finished the receipt the device held: the beginning it came to,
        // or any the device can have held where none does.
        std::vector<NotePrinted> closed;
        for (const NotePrinted& b : beginnings)
            if (possible(b) && b.amount == *p.closedAtStart) closed.push_back(b);
        if (closed.empty())
            std::copy_if(beginnings.begin() + 1, beginnings.end(), std::back_inserter(closed),
                         possible);
        out.insert(out.end(), closed.begin(), closed.end());
        return out;
    }
    // A payment goes after every line: it finishes the receipt of all the sent lines.
    const bool paid = !e.parts.empty() || (e.paidWithDocument && !p.sent.empty());
    if (paid && possible(beginnings.back())) out.push_back(beginnings.back());
    return out;
}

std::optional<std::vector<FpPaidPart>> PartsPaying(const std::vector<FpPaidPart>& parts,
                                                   rt::Money amount) {
    std::vector<FpPaidPart> run;
    for (const FpPaidPart& part : parts) {
        if (Sum(run) >= amount) break;
        run.push_back(part);
    }
    if (Sum(run) < amount) return std::nullopt;
    return run;
}

std::vector<NotePrinted> BeginningsOf(const std::vector<NotePrinted>& beginnings, rt::Money amount,
                                      const std::vector<FpPaidPart>& parts) {
    std::vector<NotePrinted> out;
    for (std::size_t i = 0; i < beginnings.size(); ++i) {
        const NotePrinted& b = beginnings[i];
        bool match = b.amount == amount;
        // The parts go only after every line was sent: a device that counts what it was
        // handed has the tender, change included, for the receipt of all the sent lines.
        if (!match && i + 1 == beginnings.size() && i > 0) {
            const auto paying = PartsPaying(parts, b.amount);
            match = paying && Sum(*paying) == amount;
        }
        if (match) out.push_back(b);
    }
    return out;
}

std::optional<rt::Money> DeviceAmount(TFpDriver& fp, const PendingReceipt& p) {
    const long long now = p.mark < 0 ? -1 : fp.ReceiptMark(p.dokid);
    if (now > p.mark) return rt::Money::FromPara(now - p.mark);
    return p.closedAtStart;
}

NoteVerdict Verdict(const NoteEvidence& e, const std::vector<NotePrinted>& beginnings,
                    std::size_t acked, std::optional<rt::Money> device) {
    NoteVerdict v;
    v.device = device;
    const std::vector<NotePrinted> finishable = Finishable(e, beginnings, acked);
    auto decided = [&v](const NotePrinted& b) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = b;
        v.choices.clear();
        return v;
    };
    auto among = [&v, &decided](std::vector<NotePrinted> choices, NoteVerdict::Kind kind) {
        if (choices.size() == 1) return decided(choices.front());
        v.kind = kind;
        v.choices = std::move(choices);
        return v;
    };
    std::vector<NotePrinted> matches;
    if (device)
        for (const NotePrinted& b : BeginningsOf(beginnings, *device, e.parts))
            if (b.lines == 0 || b.lines >= acked) matches.push_back(b);
    // The device's own amount is one beginning's: that one, even one closed on its keys.
    if (matches.size() == 1) return decided(matches.front());
    // Nothing recorded could have finished it: not fiscal, whatever paper the device left.
    if (finishable.size() == 1) {
        v.unpaid = true;
        return decided(finishable.front());
    }
    if (!device) return among(finishable, NoteVerdict::Kind::Ask);
    if (matches.empty()) return among(finishable, NoteVerdict::Kind::NoMatch);
    // Two beginnings come to the amount: those the note lets be finished, if any.
    std::vector<NotePrinted> both;
    for (const NotePrinted& b : matches)
        for (const NotePrinted& f : finishable)
            if (b.lines == f.lines) both.push_back(b);
    return among(both.empty() ? matches : both, NoteVerdict::Kind::Ask);
}

NoteVerdict PrintedByDevice(TFpDriver& fp, const NoteEvidence& e) {
    std::size_t acked = 0;
    const std::optional<std::vector<NotePrinted>> read =
        NoteBeginnings(e.note, fp.TakesWhole(), e.recorded, &acked);
    if (!read) {
        NoteVerdict v;
        v.kind = NoteVerdict::Kind::Unread;
        return v;
    }
    const std::vector<NotePrinted>& beginnings = *read;
    // Asked once: some devices tell what they know of the last receipt only once.
    const FpPrinted printed = fp.Printed(e.note.mark, beginnings.back().amount);
    if (printed == FpPrinted::Open) {
        NoteVerdict v;
        v.kind = NoteVerdict::Kind::Open;
        return v;
    }
    std::optional<rt::Money> device;
    if (printed == FpPrinted::No) device = rt::Money();
    else if (printed == FpPrinted::Yes) device = beginnings.back().amount;
    else device = DeviceAmount(fp, e.note);
    return Verdict(e, beginnings, acked, device);
}

std::string MoveUnprintedSql(const PendingReceipt& p, std::size_t keep, const std::string& next) {
    TQuery q = Keyed(kMoveSql, p);
    q.SetNoIVar("NEXT", next);
    q.SetNoIVar("KEEP", rt::Number(double(keep), 0));
    return q.Result();
}

std::string DropUnprintedSql(const PendingReceipt& p, std::size_t keep) {
    TQuery q = Keyed(kDropSql, p);
    q.SetNoIVar("KEEP", rt::Number(double(keep), 0));
    return q.Result();
}

}  // namespace vido
