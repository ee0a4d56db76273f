#include "vido/sale/beginnings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

namespace {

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

NoteEvidence EvidenceOf(const TFpDriver* fp, const PendingReceipt& p) {
    NoteEvidence e{p, p.paid ? *p.paid : NotedPaid(p.dokid)};
    e.recorded = p.recorded && fp && fp->WritesAhead();
    e.paidWithDocument = fp && fp->PaysWithDocument();
    return e;
}

std::vector<NotePrinted> NoteBeginnings(const PendingReceipt& p,
                                        const std::vector<BeginningLine>& doc, bool whole,
                                        bool recorded, std::size_t* acked) {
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

NoteVerdict Verdict(const NoteEvidence& e, const std::vector<NotePrinted>& beginnings,
                    std::size_t acked, std::optional<rt::Money> device) {
    NoteVerdict v;
    v.device = device;
    auto possible = [acked](const NotePrinted& b) { return b.lines == 0 || b.lines >= acked; };
    // What a recorded payment or close can have finished; where none was recorded, what the
    // device's own keys can have finished of the lines it held.
    const std::vector<NotePrinted> recorded = Finishable(e, beginnings, acked);
    std::vector<NotePrinted> finishable = recorded;
    if (recorded.size() == 1)
        std::copy_if(beginnings.begin() + 1, beginnings.end(), std::back_inserter(finishable),
                     possible);
    auto decided = [&v, &recorded](const NotePrinted& b) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = b;
        v.choices.clear();
        v.unpaid = b.lines == 0 && recorded.size() == 1;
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
            if (possible(b)) matches.push_back(b);
    // The device's own amount is one beginning's: that one, even one closed on its keys.
    if (matches.size() == 1) return decided(matches.front());
    if (!device) return among(finishable, NoteVerdict::Kind::Ask);
    if (matches.empty()) return among(finishable, NoteVerdict::Kind::NoMatch);
    // Two beginnings come to the amount: those the note lets be finished, if any.
    std::vector<NotePrinted> both;
    for (const NotePrinted& b : matches)
        for (const NotePrinted& f : finishable)
            if (b.lines == f.lines) both.push_back(b);
    return among(both.empty() ? matches : both, NoteVerdict::Kind::Ask);
}

NoteVerdict DecideNote(const SettleEvidence& ev) {
    using Kind = NoteVerdict::Kind;
    NoteVerdict v;
    if (!ev.doc) {
        v.kind = Kind::Unread;
        return v;
    }
    const std::optional<FpLastReceipt>& told = ev.device;
    if (NothingWent(ev.e)) {
        v.kind = Kind::Printed;
        v.unpaid = true;
        return v;
    }
    if (told && (told->printed == FpPrinted::Silent || told->printed == FpPrinted::Open)) {
        v.kind = told->printed == FpPrinted::Silent ? Kind::Silent : Kind::Open;
        return v;
    }
    std::size_t acked = 0;
    const std::vector<NotePrinted> beginnings =
        NoteBeginnings(ev.e.note, *ev.doc, ev.takesWhole, ev.e.recorded, &acked);
    const std::optional<rt::Money> amount =
        told && told->finished ? told->finished : ev.e.note.closedAtStart;
    v = Verdict(ev.e, beginnings, acked, amount);
    if (v.kind != Kind::Ask && v.kind != Kind::NoMatch) return v;
    const bool unread = told && told->figuresUnread && ev.e.note.mark >= 0;
    if (!ev.e.note.saidNothing) {
        v.figuresUnread = unread;
        return v;
    }
    // The cashier already said nothing was printed: that word stands once the figures have
    // been read or never will be; until then it waits for them.
    if (unread && !amount) {
        v.kind = Kind::Waiting;
        v.choices.clear();
        return v;
    }
    v.kind = Kind::Printed;
    v.printed = beginnings.front();
    v.choices.clear();
    return v;
}

bool NothingWent(const NoteEvidence& e) {
    const PendingReceipt& p = e.note;
    return e.recorded && p.sent.empty() && p.acked.empty() && !p.opened && e.parts.empty() &&
           !p.closedAtStart && !p.saidNothing;
}

bool LinesMayHaveGone(const NoteEvidence& e) {
    return !e.note.sent.empty() || !e.note.acked.empty() || !e.recorded;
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
