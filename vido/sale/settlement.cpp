#include "vido/sale/settlement.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/data/yearquery.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/sale/beginnings.h"
#include "vido/sale/creditheld.h"
#include "vido/sale/printedchoice.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/tmain.h"
#include "vido/shell/docnumbers.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/fiscalnote_trip.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/viewreport.h"

namespace vido {

const char* const kReceiptHeld =
    "Fiskalni racun ove prodaje je otvoren na fiskalnom uredjaju.\r\n"
    "Zavrsite racun sa End: drugacije se ne moze zatvoriti.";
const char* const kNoteUnread =
    "Zapis o fiskalnom racunu ove prodaje nije procitan iz baze podataka, pa se prodaja sada ne "
    "moze zatvoriti.\r\nProverite vezu sa bazom i pokusajte ponovo.";

namespace {

using Kind = SettleResult::Kind;

// Notes whose document is stored name no receipt to finish (vido_dok unqualified is the
// working year's, as every store writes it).
constexpr const char* kStoredNotesSql =
    "select f.dokid from vido_fiskal f\r\n"
    "where f.kid=$KID and left(f.dokid,3)=$OBJEKAT and f.dok_godina in ($GODINA,'')\r\n"
    "and exists (select 1 from vido_dok d where d.kid=f.kid and d.dokid=f.dokid)\r\n"
    "order by f.dokid;\r\n";

// A collection's credit lines that its receipt printed are collected, those still owed only.
constexpr const char* kClearCollectedSql = " set stt_ver=false where stt_ver and oid in (";

std::string Pos(const char* name) { return SysPos->Get(name).ToText(); }

std::string Register() { return Pos("Kli_Sifra"); }

NoteEvidence Evidence(const PendingReceipt& p) { return {p, NotedPaid(p.dokid)}; }

bool TakesWhole(const TMain& w) { return w.Fp && w.Fp->TakesWhole(); }

std::string PrintedName(const NotePrinted& b) { return TPrintedChoice::Caption(b); }

// What the question says is known before the lines.
std::string Header(const PendingReceipt& p, const NoteVerdict& v) {
    std::string text = "Racun " + p.dokid + " mozda je fiskalizovan.\n";
    if (v.kind == NoteVerdict::Kind::NoMatch)
        return text + "Fiskalni uredjaj je naplatio " + AmountText(*v.device) +
               ", a nijedan pocetak racuna ne iznosi toliko (racun iznosi " + AmountText(p.iznos) +
               ").\nNista nije upisano niti ponovo poslato uredjaju: proverite traku fiskalnog "
               "uredjaja.";
    if (v.device)
        return text + "Fiskalni uredjaj je naplatio " + AmountText(*v.device) + ", racun iznosi " +
               AmountText(p.iznos) + ".";
    return text + "Fiskalni uredjaj ne javlja iznos, racun iznosi " + AmountText(p.iznos) + ".";
}

// What the device printed of the note's receipt: its figures, then what the note itself
// tells, then, when ask is set, the cashier. Nothing when it stays undecided.
std::optional<NoteVerdict> Decide(TMain& w, const NoteEvidence& e, bool ask) {
    NoteVerdict v;
    if (w.Fp) {
        v = PrintedByDevice(*w.Fp, e);
    } else if (auto beginnings = NoteBeginnings(e.note)) {
        v.choices = std::move(*beginnings);
    } else {
        v.kind = NoteVerdict::Kind::Unread;
    }
    if (v.kind != NoteVerdict::Kind::Ask && v.kind != NoteVerdict::Kind::NoMatch) return v;
    // A driver that records each command before it goes and recorded none: nothing of the
    // sale reached the device.
    if (w.Fp && w.Fp->WritesAhead() && e.note.sent.empty() && e.note.acked.empty()) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = NotePrinted{};
        v.choices.clear();
        return v;
    }
    if (!ask) return std::nullopt;
    const std::optional<NotePrinted> chosen =
        ChoosePrinted(&w, Header(e.note, v),
                      DocumentLines(e.note).value_or(std::vector<BeginningLine>{}), v.choices);
    if (!chosen) return std::nullopt;
    v.kind = NoteVerdict::Kind::Printed;
    v.printed = *chosen;
    return v;
}

// The beginning a note decided (or completed) before its store failed; nothing when the
// document's lines cannot be read.
std::optional<NotePrinted> DecidedOf(const PendingReceipt& p) {
    const std::optional<std::vector<BeginningLine>> doc = DocumentLines(p);
    if (!doc || doc->empty()) return std::nullopt;
    if (!p.printedLines || *p.printedLines >= doc->size())
        return NotePrinted{doc->size(), p.iznos, true};
    NotePrinted b{*p.printedLines, {}, false};
    for (std::size_t i = 0; i < b.lines; ++i) b.amount += (*doc)[i].Amount();
    return b;
}

// What a completed receipt printed: every sent line (a line added after a request went is
// not on it), or the whole document where nothing was recorded as sent.
std::optional<NotePrinted> CompletedOf(const PendingReceipt& p, bool whole) {
    if (p.sent.empty()) return DecidedOf(p);
    const std::optional<std::vector<NotePrinted>> beginnings = NoteBeginnings(p, whole);
    if (!beginnings || beginnings->back().lines == 0) return std::nullopt;
    NotePrinted b = beginnings->back();
    if (b.whole) b.amount = p.iznos;
    return b;
}

// A completion the lines of which cannot be read now: kept in this run and in the note, so
// the next closing stores it and nothing prints again.
void KeepCompleted(TMain& w, PendingReceipt p) {
    p.zavrsen = true;
    w.KeepFiscalised(p);
    SavePending(p);
    rt::MsgBox(kStoreFailed, "Greska");
}

// The payment stored for a printed beginning: the parts the device took, kind for kind; the
// driver's own record when it completed the whole receipt.
DocValues PaymentFor(const NoteEvidence& e, const NotePrinted& b, bool completed) {
    const PendingReceipt& p = e.note;
    DocValues v{p.iznos, p.got, p.cek, p.kre, p.ost, p.isecak, p.partner, p.lnkDokId, true};
    if (completed && b.whole) return v;
    v.iznos = b.amount;
    if (const auto paying = PartsPaying(e.parts, b.amount); paying && !paying->empty()) {
        rt::Money cash, cheque, card;
        for (const FpPaidPart& part : *paying)
            (part.kind == FpPaidPart::Card     ? card
             : part.kind == FpPaidPart::Cheque ? cheque
                                               : cash) += part.amount;
        v.got = cash;
        v.kre = card;
        // A cheque part carries a transfer too: the cashier's split stays when it went whole.
        if (cheque != p.cek + p.ost) {
            v.cek = cheque;
            v.ost = rt::Money();
        }
        return v;
    }
    if (b.amount == p.iznos) return v;
    v.got = b.amount;
    v.cek = v.kre = v.ost = rt::Money();
    return v;
}

// Whether the note's document is the receipt on screen, whose lines can come back there.
bool OnScreen(const PendingReceipt& p) {
    return !OtherYear(p) && NextDokId(Register(), Pos("Pos_Sifra"), kVdRacun) == p.dokid;
}

// The collection's credit lines a beginning printed lose their credit flag, in their year,
// and the records of its copies go. A line collected meanwhile elsewhere is not collected
// again: the cashier is told which, and that their amount goes back to the buyer.
std::string ClearCollected(const PendingReceipt& p, std::size_t lines) {
    if (!YearQuery::IsYear(p.godina) || p.stavke.empty() || lines == 0) return kReleaseHeldSql;
    const std::size_t n = lines < p.stavke.size() ? lines : p.stavke.size();
    const std::vector<long long> printed(p.stavke.begin(), p.stavke.begin() + long(n));
    if (const CreditLines twice = NoLongerOwed(p.godina, printed); !twice.names.empty()) {
        std::string text = "Ove stavke veresije su u medjuvremenu naplacene drugim racunom:";
        for (const std::string& name : twice.names) text += "\r\n" + name;
        rt::MsgBox(text + "\r\nRacun " + p.dokid + " ih ne naplacuje ponovo: kupcu se vraca " +
                       AmountText(twice.amount) + ".",
                   "Paznja");
    }
    std::string oids;
    for (long long oid : printed) oids += (oids.empty() ? "" : ",") + std::to_string(oid);
    return std::string(kReleaseHeldSql) + "update posl" + rt::AllTrim(p.godina) + ".vido_stav" +
           kClearCollectedSql + oids + ");\r\n";
}

// Stores what the device printed of the note's receipt as its document; the lines after it
// move to the next receipt (a collection's copies go, their credit lines stay owed). The
// decision is in the note and in memory first, so a store that fails is repeated with the
// same lines and never printed again.
bool StoreSettled(TMain& w, const NoteEvidence& e, const NotePrinted& b, bool completed) {
    PendingReceipt p = e.note;
    // Printed is at least a line: nothing printed is no document (DropSettled).
    if (b.lines == 0) return false;
    const DocValues v = PaymentFor(e, b, completed);
    if (!b.whole && !OnScreen(p)) {
        rt::MsgBox("Fiskalni uredjaj je odstampao " + PrintedName(b) + " racuna " + p.dokid + " (" +
                       AmountText(b.amount) + "). Racun nije upisan.",
                   "Paznja");
        return false;
    }
    p.zavrsen = true;
    p.printedLines = b.lines;
    p.iznos = v.iznos;
    p.got = v.got;
    p.cek = v.cek;
    p.kre = v.kre;
    p.ost = v.ost;
    w.KeepFiscalised(p);
    // A note that cannot say so keeps what this run knows; the store below drops it anyway.
    if (!SavePending(p))
        rt::MsgBox("Zavrsetak fiskalnog racuna nije zapisan u bazu; racun se upisuje sada.",
                   "Paznja");
    std::string before;
    if (!b.whole && p.tip == "N") before = DropUnprintedSql(p, b.lines);
    else if (!b.whole) {
        const std::optional<std::string> next =
            MakeDokId(Pos("Pos_Sifra"), kVdRacun, std::atol(rt::Right(p.dokid, 6).c_str()) + 1);
        if (!next) return false;
        before = MoveUnprintedSql(p, b.lines, *next);
    }
    const Branch& branch = p.tip == "N"   ? kCollectionBranch
                           : p.tip == "V" ? kWireBranch
                                          : kSaleBranch;
    const std::string prefix =
        std::string(kLineDateSql) + (p.tip == "N" ? ClearCollected(p, b.lines) : "");
    const auto [enter, leave] = NoteYearPath(p);
    if (!StoreDocument(p.dokid, branch, v, prefix, DropPendingSql(p.kid, p.dokid) + leave,
                       enter + before)) {
        rt::MsgBox(kStoreFailed, "Greska");
        return false;
    }
    w.KeepFiscalised({});
    if (p.tip == "N") {
        AfterCollection(w, p.dokid, true, p.stampa, p.rptTip);
        return true;
    }
    if (p.tip == "V" && p.stampa)
        VIEWREPORT("RACUN", "V", rt::Value::List({rt::Value::List({"DOKID", p.dokid})}), false);
    NextDocument(w, true);
    return true;
}

// Nothing of the note's receipt was printed: the note goes. A collection's copies go with it,
// their credit lines still owed; a sale's lines stay on screen as they are.
bool DropSettled(TMain& w, const PendingReceipt& p) {
    const bool collection = p.tip == "N" && OnScreen(p);
    const std::string text =
        (collection ? DropUnprintedSql(p, 0) : std::string()) + DropPendingSql(p.kid, p.dokid);
    if (!notetrip::Exec(text)) return false;
    w.KeepFiscalised({});
    if (collection) {
        w.Ds->ReFresh();
        w.SetIznos(w.LinesTotal());
        rt::MsgBox(
            "Fiskalni racun naplate nije odstampan: naplata nije izvrsena.\r\nStavke su "
            "ostale nenaplacene.",
            "Paznja");
    }
    return true;
}

// Tells the cashier what became of a receipt settled outside its own closing.
void TellStored(const PendingReceipt& p, const NotePrinted& b) {
    if (b.whole) {
        rt::MsgBox("Fiskalni racun " + p.dokid + " je odstampan i upisan je bez ponovne stampe.",
                   "Paznja");
        return;
    }
    rt::MsgBox("Fiskalni uredjaj je odstampao " + PrintedName(b) + " racuna " + p.dokid + " (" +
                   AmountText(b.amount) +
                   "): to je upisano, a ostale stavke su na novom racunu na ekranu.",
               "Paznja");
}

// A note settled for a closing of that road.
SettleResult Settle(TMain& w, const PendingReceipt& p, SettleRoad road) {
    const NoteEvidence e = Evidence(p);
    if (p.zavrsen) {
        const std::optional<NotePrinted> b = DecidedOf(p);
        if (!b) {
            KeepCompleted(w, p);
            return {Kind::Stopped, p};
        }
        if (!StoreSettled(w, e, *b, true)) return {Kind::Stopped, p};
        if (road == SettleRoad::Other) TellStored(p, *b);
        return {Kind::Stored, p};
    }
    const std::optional<NoteVerdict> v = Decide(w, e, true);
    if (!v) return {Kind::Stopped, p};  // unanswered: the next closing asks again
    if (v->kind == NoteVerdict::Kind::Unread) {
        rt::MsgBox(kNoteUnread, "Paznja");
        return {Kind::Stopped, p};
    }
    if (v->kind == NoteVerdict::Kind::Open) {
        if (road == SettleRoad::End) return {Kind::Held, p};
        if (road == SettleRoad::Other) rt::MsgBox(kReceiptHeld, "Paznja");
        return {Kind::Stopped, p};
    }
    if (v->printed.lines == 0) {
        if (!DropSettled(w, p)) return {Kind::Stopped, p};
        if (road == SettleRoad::Start && OtherYear(p))
            rt::MsgBox("Racun " + p.dokid + " iz " + p.dokGodina +
                           ". godine nije fiskalizovan i nije upisan.",
                       "Paznja");
        // A collection taken back ends the closing: its receipt on screen is gone.
        return {p.tip == "N" ? Kind::Stored : Kind::Free, p};
    }
    if (!StoreSettled(w, e, v->printed, false)) return {Kind::Stopped, p};
    // The cashier learns of a store where the closing asked for something else, or where lines
    // came back on screen.
    if (road == SettleRoad::Other || !v->printed.whole) TellStored(p, v->printed);
    return {Kind::Stored, p};
}

bool DropStoredNotes(const std::string& kid, const std::string& objekat) {
    TQuery q;
    q.Query = kStoredNotesSql;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("OBJEKAT", objekat);
    q.SetNoIVar("GODINA", rt::AllTrim(SysApp->Get("Godina").Text()));
    auto res = notetrip::Use(q.Result());
    if (!res) return false;
    std::string drops;
    for (res->GoTop(); !res->Eof(); res->Skip())
        drops += DropPendingSql(kid, res->FieldGet("dokid").ToText());
    relata::PGCLOSE(res);
    return drops.empty() || notetrip::Exec(drops);
}

}  // namespace

SettleResult SettleBefore(TMain& w, SettleRoad road) {
    std::optional<PendingReceipt> p = w.Fiscalised(w.DokId);
    if (!p && !w.DokId.empty()) {
        bool failed = false;
        p = LoadPending(Register(), w.DokId, &failed);
        if (failed) {
            rt::MsgBox(kNoteUnread, "Paznja");
            return {Kind::Stopped, {}};
        }
    }
    if (!p) return {Kind::Free, {}};
    return Settle(w, *p, road);
}

void SettleAfterRacun(TMain& w, const PendingReceipt& note, bool completed,
                      const std::string& stopped) {
    // What the driver recorded while it ran; the payment is the closing's own.
    bool failed = false;
    PendingReceipt p = LoadPending(note.kid, note.dokid, &failed).value_or(note);
    p.iznos = note.iznos;
    p.got = note.got;
    p.cek = note.cek;
    p.kre = note.kre;
    p.ost = note.ost;
    const NoteEvidence e = Evidence(p);
    if (completed) {
        if (const std::optional<NotePrinted> b = CompletedOf(p, TakesWhole(w)))
            StoreSettled(w, e, *b, true);
        else KeepCompleted(w, p);
        return;
    }
    const std::string told = stopped.empty() ? kNotCompleted : stopped;
    const auto stays = [&] {
        rt::MsgBox(told, "Paznja");
        if (w.Fp) w.Fp->Poruka("Prekid naplate:", AmountText(w.GetIznos()));
    };
    // A device that answered neither the request nor the state query after it gets nothing
    // more in this closing, the display included; the next closing settles the receipt.
    if (stopped == fpstop::kNoAnswer || stopped == fpstop::kNoAnswerUnpaid || failed) {
        rt::MsgBox(told, "Paznja");
        return;
    }
    const std::optional<NoteVerdict> v = Decide(w, e, false);
    if (!v || v->kind == NoteVerdict::Kind::Open || v->kind == NoteVerdict::Kind::Unread)
        return stays();
    if (v->printed.lines == 0) {
        stays();
        DropSettled(w, p);
        return;
    }
    if (StoreSettled(w, e, v->printed, false)) TellStored(p, v->printed);
}

bool Fiscalise(TMain& w, PendingReceipt note, TType& pay, std::optional<long long> held) {
    PendingPayment(note, pay);
    // A silent device fails each exchange with the same box: the cashier reads it once.
    rt::SameBoxOnce oneBoxEach;
    // What the device shows before the receipt begins tells later whether it was printed.
    note.mark = held ? *held : w.Fp ? w.Fp->ReceiptMark(note.dokid) : -1;
    if (!SavePending(note)) return false;
    const rt::Value returned = w.Fp ? w.Fp->Racun(&w, w.DokId, pay) : rt::Value();
    const bool completed = Completed(returned);
    if (completed) {
        pay.SetData(returned);
        PendingPayment(note, pay);
    }
    SettleAfterRacun(w, note, completed, FpStoppedText(returned));
    return true;
}

void SettleAtStart(TMain& w) {
    const std::string kid = Register(), objekat = Pos("Pos_Sifra");
    DropStoredNotes(kid, objekat);
    bool failed = false;
    const std::vector<PendingReceipt> notes = UnstoredPending(kid, objekat, &failed);
    if (failed) {
        rt::MsgBox(kNoteUnread, "Paznja");
        return;
    }
    if (notes.empty()) return;
    // Only once the device has no receipt open: an open one was claimed at the start (End
    // finishes it) or closed there.
    if (w.Fp && w.Fp->RacunInfo().first) return;
    for (const PendingReceipt& p : notes) Settle(w, p, SettleRoad::Start);
}

bool ClaimOpenReceipt(TFpDriver& fp) {
    const std::string kid = Register();
    const std::string objekat = Pos("Pos_Sifra");
    const auto notes = UnstoredPending(kid, objekat);
    if (notes.empty()) return false;
    const PendingReceipt& p = notes.back();  // only the newest can still be open
    if (p.zavrsen || !OnScreen(p)) return false;
    return fp.ResumeReceipt(p.dokid);
}

}  // namespace vido
