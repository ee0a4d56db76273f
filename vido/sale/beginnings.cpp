#include "vido/sale/beginnings.h"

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

std::optional<std::vector<NotePrinted>> NoteBeginnings(const PendingReceipt& p, bool whole) {
    const std::optional<std::vector<BeginningLine>> read = DocumentLines(p);
    if (!read) return std::nullopt;
    const std::vector<BeginningLine>& doc = *read;
    // A note written before lines were recorded as sent has its acknowledged ones, if any:
    // the device may hold more than those, up to the whole sale.
    const bool written = !p.sent.empty();
    std::vector<NotePrinted> out{{}};
    long long kol = 0;
    rt::Money amount;
    for (const FpAckedLine& s : written ? p.sent : p.acked) {
        if (s.line != out.back().lines || s.line >= doc.size()) break;
        kol += Thousandths(s.kol);
        amount += s.Amount();
        if (kol == Thousandths(doc[s.line].kol)) {
            out.push_back({s.line + 1, amount, s.line + 1 == doc.size()});
            kol = 0;
        }
    }
    if (!written && !doc.empty() && !out.back().whole) out.push_back({doc.size(), p.iznos, true});
    // A document handed over whole prints all of it or nothing.
    if (whole && out.size() > 2) out.erase(out.begin() + 1, out.end() - 1);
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

NoteVerdict PrintedByDevice(TFpDriver& fp, const NoteEvidence& e) {
    NoteVerdict v;
    const std::optional<std::vector<NotePrinted>> read = NoteBeginnings(e.note, fp.TakesWhole());
    if (!read) {
        v.kind = NoteVerdict::Kind::Unread;
        return v;
    }
    const std::vector<NotePrinted>& beginnings = *read;
    // Asked once: some devices tell what they know of the last receipt only once.
    const FpPrinted printed = fp.Printed(e.note.mark, beginnings.back().amount);
    if (printed == FpPrinted::Open) {
        v.kind = NoteVerdict::Kind::Open;
        return v;
    }
    if (printed == FpPrinted::No) v.device = rt::Money();
    else if (printed == FpPrinted::Yes) v.device = beginnings.back().amount;
    else v.device = DeviceAmount(fp, e.note);
    if (!v.device) {
        v.choices = beginnings;
        return v;
    }
    v.choices = BeginningsOf(beginnings, *v.device, e.parts);
    if (v.choices.empty()) {
        v.kind = NoteVerdict::Kind::NoMatch;
        v.choices = beginnings;
    } else if (v.choices.size() == 1) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = v.choices.front();
        v.choices.clear();
    }
    return v;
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
