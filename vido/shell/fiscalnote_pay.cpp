/*
 * Records the payment parts of a noted receipt in vido_fiskal_pay, ordered by red, beside the note
 * that fiscalnote.cpp keeps. NotePaid replaces the parts from a position on. NotePaidAfter finds
 * that position from the amount already paid, with PartsComingTo. NoteClosingAtStart matches the
 * start-up's close of the newest unstored note to its sent commands. It then records the due as a
 * cash part together with the close amount, or only the close amount when the match is unclear.
 */
#include "vido/shell/fiscalnote_pay.h"

#include <algorithm>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_trip.h"

namespace vido {

namespace {

constexpr const char* kDropFromSql =
    "delete from vido_fiskal_pay where kid=$KID and dokid=$DOKID and red>=$RED;\r\n";

// A note that is gone takes no part.
constexpr const char* kPartSql =
    "insert into vido_fiskal_pay (kid,dokid,red,vrsta,iznos)\r\n"
    "select $KID,$DOKID,$RED,$VRSTA,$IZNOS\r\n"
    "where exists (select 1 from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";

constexpr const char* kPartsSql =
    "select vrsta,iznos from vido_fiskal_pay where kid=$KID and dokid=$DOKID order by red;\r\n";

constexpr const char* kPartCountSql =
    "select count(*) from vido_fiskal_pay where kid=$KID and dokid=$DOKID;\r\n";

// The settings' register, empty without POS settings; it keys every part by dokId.
std::string Register() { return SysPos ? SysPos->Get("Kli_Sifra").ToText() : std::string(); }

TQuery Keyed(const char* text, const std::string& kid, const std::string& dokid) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    return q;
}

// The insert-where-exists returns a positive oid only when the note existed and the row went in.
bool Written(const rt::Value& oid) { return oid.IsNumber() && oid.Int() > 0; }

}  // namespace

bool NotePaid(const std::string& dokId, std::size_t from, const std::vector<FpPaidPart>& parts) {
    const std::string kid = Register();
    TQuery drop = Keyed(kDropFromSql, kid, dokId);
    drop.SetNoIVar("RED", rt::Number(double(from), 0));
    std::string text = drop.Result();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TQuery part = Keyed(kPartSql, kid, dokId);
        part.SetNoIVar("RED", rt::Number(double(from + i), 0));
        // The kind is stored as the single character its enum value converts to. NotedPaid maps
        // "K" and "C" back, and any other value to Cash.
        part.SetNoIVar("VRSTA", std::string(1, char(parts[i].kind)));
        part.SetNoIVar("IZNOS", parts[i].amount.ToNumber());
        text += part.Result();
    }
    // With no parts, only the delete from `from` runs, and Exec's answer is the result.
    if (parts.empty()) return notetrip::Exec(text);
    // The statements run as one: every part is there, or none is (the last one tells).
    auto res = notetrip::Use(text);
    if (!res) return false;
    const bool all = res->rows == 1 && Written(res->FieldGet("oid"));
    relata::PGCLOSE(res);
    return all;
}

bool NotePaidAfter(const std::string& dokId, rt::Money paid, const std::vector<FpPaidPart>& parts) {
    // Noted parts are read only when something was paid. For example, with noted 10 and 5: paid 10
    // writes from 1, replacing the 5; paid 7 matches no run and writes from 2, after all noted
    // parts.
    const std::vector<FpPaidPart> noted =
        paid > rt::Money() ? NotedPaid(dokId) : std::vector<FpPaidPart>();
    return NotePaid(dokId, PartsComingTo(noted, paid).value_or(noted.size()), parts);
}

std::vector<FpPaidPart> NotedPaid(const std::string& dokId) {
    // An empty list means both "no parts" and "read failed".
    std::vector<FpPaidPart> out;
    auto res = notetrip::Use(Keyed(kPartsSql, Register(), dokId).Result());
    if (!res) return out;
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        const std::string kind = rt::AllTrim(res->FieldGet("vrsta").ToText());
        FpPaidPart part;
        part.kind = kind == "K"   ? FpPaidPart::Card
                    : kind == "C" ? FpPaidPart::Cheque
                                  : FpPaidPart::Cash;
        part.amount = rt::Money::FromValue(res->FieldGet("iznos"));
        out.push_back(part);
    }
    relata::PGCLOSE(res);
    return out;
}

std::optional<bool> NotePaidNothing(const std::string& dokId) {
    auto res = notetrip::Use(Keyed(kPartCountSql, Register(), dokId).Result());
    if (!res) return std::nullopt;
    // Nothing when the count cannot be read; true only for a read count of 0.
    const rt::Value count = res->rows == 1 ? res->Get(1) : rt::Value();
    relata::PGCLOSE(res);
    if (!count.IsNumber()) return std::nullopt;
    return count.Int() == 0;
}

std::optional<std::size_t> PartsComingTo(const std::vector<FpPaidPart>& parts, rt::Money amount) {
    // The first count k whose parts sum to the amount wins. Amount 0 gives 0. Parts 10 and 5 with
    // amount 15 give 2, and amount 12 gives nothing.
    rt::Money sum;
    for (std::size_t k = 0; k <= parts.size(); ++k) {
        if (k > 0) sum += parts[k - 1].amount;
        if (sum == amount) return k;
    }
    return std::nullopt;
}

namespace {

// The amounts a receipt of the note's sent commands can come to: each run of them from the
// first, the empty one included.
std::vector<rt::Money> SentAmounts(const PendingReceipt& p) {
    // The acknowledged lines are used when none were sent. Lines of 3 and 4 give {0, 3, 7}.
    std::vector<rt::Money> out{rt::Money()};
    for (const FpAckedLine& line : p.sent.empty() ? p.acked : p.sent)
        out.push_back(out.back() + line.Amount());
    return out;
}

}  // namespace

bool NoteClosingAtStart(rt::Money due) {
    const std::string kid = Register();
    bool failed = false;
    const std::vector<PendingReceipt> notes =
        UnstoredPending(kid, SysPos ? SysPos->Get("Pos_Sifra").ToText() : std::string(), &failed);
    // An unreadable list gives false; no notes, or a newest note already completed, needs no
    // record.
    if (failed) return false;
    // Only the newest note's receipt can still be open; a completed one is not.
    if (notes.empty() || notes.back().zavrsen) return true;
    const PendingReceipt& p = notes.back();
    const std::vector<FpPaidPart> parts = NotedPaid(p.dokid);
    const std::vector<rt::Money> amounts = SentAmounts(p);
    // The parts the device took before: the one count of them that, with the due, makes the
    // receipt an amount the sent commands come to.
    std::optional<std::size_t> took;
    rt::Money prefix, receipt = due;
    // With parts 3 and 4, amounts {0,3,7} and due 4: k=0 gives 4 (no match), k=1 gives 7 (a match,
    // receipt 7), k=2 gives 11 (no match). So took is 1, and a second match would clear it.
    for (std::size_t k = 0; k <= parts.size(); ++k) {
        if (k > 0) prefix += parts[k - 1].amount;
        if (std::find(amounts.begin(), amounts.end(), prefix + due) == amounts.end()) continue;
        if (took) {
            took.reset();
            break;
        }
        took = k;
        receipt = prefix + due;
    }
    // No single count fits, so only the due is recorded as the close amount.
    if (!took) return NoteStartClose(kid, p.dokid, due);
    // The cash part replaces the parts from took on. The close amount is written only if that
    // succeeded.
    return NotePaid(p.dokid, *took, {{FpPaidPart::Cash, due}}) &&
           NoteStartClose(kid, p.dokid, receipt);
}

}  // namespace vido
