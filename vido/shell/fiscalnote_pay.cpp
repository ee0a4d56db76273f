#include "vido/shell/fiscalnote_pay.h"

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

constexpr const char* kPaymentSql =
    "update vido_fiskal set pl_got=$GOT,pl_cek=$CEK,pl_kre=$KRE,pl_ost=$OST,stamp=now()\r\n"
    "where kid=$KID and dokid=$DOKID and not zavrsen\r\n"
    "returning oid;\r\n";

std::string Register() { return SysPos ? SysPos->Get("Kli_Sifra").ToText() : std::string(); }

TQuery Keyed(const char* text, const std::string& kid, const std::string& dokid) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokid);
    return q;
}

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
        part.SetNoIVar("VRSTA", std::string(1, char(parts[i].kind)));
        part.SetNoIVar("IZNOS", parts[i].amount.ToNumber());
        text += part.Result();
    }
    if (parts.empty()) return notetrip::Exec(text);
    // The statements run as one: every part is there, or none is (the last one tells).
    auto res = notetrip::Use(text);
    if (!res) return false;
    const bool all = res->rows == 1 && Written(res->FieldGet("oid"));
    relata::PGCLOSE(res);
    return all;
}

bool NotePaidAfter(const std::string& dokId, rt::Money paid, const std::vector<FpPaidPart>& parts) {
    const std::vector<FpPaidPart> noted =
        paid > rt::Money() ? NotedPaid(dokId) : std::vector<FpPaidPart>();
    return NotePaid(dokId, PartsComingTo(noted, paid).value_or(noted.size()), parts);
}

std::vector<FpPaidPart> NotedPaid(const std::string& dokId) {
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
    const rt::Value count = res->rows == 1 ? res->Get(1) : rt::Value();
    relata::PGCLOSE(res);
    if (!count.IsNumber()) return std::nullopt;
    return count.Int() == 0;
}

std::optional<std::size_t> PartsComingTo(const std::vector<FpPaidPart>& parts, rt::Money amount) {
    rt::Money sum;
    for (std::size_t k = 0; k <= parts.size(); ++k) {
        if (k > 0) sum += parts[k - 1].amount;
        if (sum == amount) return k;
    }
    return std::nullopt;
}

bool PaidBeforeClose(PendingReceipt& p, const std::vector<FpPaidPart>& parts, rt::Money cash) {
    rt::Money acked;
    for (const FpAckedLine& line : p.acked) acked += line.Amount();
    std::optional<std::size_t> count = PartsComingTo(parts, p.iznos - cash);
    if (!count || *count == 0) count = PartsComingTo(parts, acked - cash);
    if (!count || *count == 0) return false;
    rt::Money got = cash, cheque, card;
    for (std::size_t i = 0; i < *count; ++i)
        (parts[i].kind == FpPaidPart::Card     ? card
         : parts[i].kind == FpPaidPart::Cheque ? cheque
                                               : got) += parts[i].amount;
    // A cheque part carries the transfer too: the cashier's split stays when it went whole.
    if (cheque != p.cek + p.ost) {
        p.cek = cheque;
        p.ost = rt::Money();
    }
    p.got = got;
    p.kre = card;
    return true;
}

bool NoteClosedAtStartPaid(rt::Money cash) {
    const std::vector<PendingReceipt> notes =
        UnstoredPending(Register(), SysPos ? SysPos->Get("Pos_Sifra").ToText() : std::string());
    if (notes.empty() || notes.back().zavrsen) return NoteClosedAtStart(cash);
    PendingReceipt p = notes.back();
    if (!PaidBeforeClose(p, NotedPaid(p.dokid), cash)) return NoteClosedAtStart(cash);
    // Noted with the receipt's whole amount, then paid as the device took it.
    if (!NoteClosedAtStart(p.got + p.cek + p.kre + p.ost)) return false;
    TQuery q = Keyed(kPaymentSql, p.kid, p.dokid);
    q.SetNoIVar("GOT", p.got.ToNumber());
    q.SetNoIVar("CEK", p.cek.ToNumber());
    q.SetNoIVar("KRE", p.kre.ToNumber());
    q.SetNoIVar("OST", p.ost.ToNumber());
    auto res = notetrip::Use(q.Result());
    if (!res) return false;
    const bool written = res->rows == 1 && Written(res->FieldGet("oid"));
    relata::PGCLOSE(res);
    return written;
}

}  // namespace vido
