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
#include "vido/sale/settleevidence.h"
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
const char* const kMarkNotRead =
    "Fiskalni uredjaj nije javio stanje svog prometa, pa mu racun nije poslat: bez toga se "
    "posle prekida ne bi znalo da li je racun odstampan.";
const char* const kNoteNotSaved =
    "Zapis o racunu nije upisan u bazu podataka, pa racun nije poslat fiskalnom uredjaju.";
const char* const kPaperNotReceipt = "Ako je uredjaj odstampao stavke, ta traka nije racun.";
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

rt::Money PaidSum(const std::vector<FpPaidPart>& parts) {
    rt::Money sum;
    for (const FpPaidPart& part : parts) sum += part.amount;
    return sum;
}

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
    text += "Fiskalni uredjaj ne javlja iznos, racun iznosi " + AmountText(p.iznos) + ".";
    // Its figures will tell later: a "nothing" now sends nothing until they do.
    if (v.figuresUnread)
        text +=
            "\nAko izaberete Nista, racun se ne stampa ponovo dok uredjaj ne javi stanje "
            "svog prometa.";
    return text;
}

// What the device finished of the note's receipt: its figures, then what the note itself
// tells, then, when ask is set, the cashier (asked set then). Nothing when it stays undecided.
std::optional<NoteVerdict> Decide(TMain& w, const SettleEvidence& ev, bool ask,
                                  bool* asked = nullptr) {
    NoteVerdict v = DecideNote(ev);
    if (v.kind != NoteVerdict::Kind::Ask && v.kind != NoteVerdict::Kind::NoMatch) return v;
    if (!ask) return std::nullopt;
    const std::optional<NotePrinted> chosen =
        ChoosePrinted(&w, Header(ev.e.note, v), *ev.doc, v.choices);
    if (!chosen) return std::nullopt;
    if (asked) *asked = true;
    v.kind = NoteVerdict::Kind::Printed;
    v.printed = *chosen;
    return v;
}

// What a completed receipt printed: every sent line (a line added after a request went is
// not on it).
std::optional<NotePrinted> CompletedOf(const PendingReceipt& p,
                                       const std::vector<BeginningLine>& doc, bool whole) {
    const std::vector<NotePrinted> beginnings = NoteBeginnings(p, doc, whole, true);
    if (beginnings.back().lines == 0) return std::nullopt;
    NotePrinted b = beginnings.back();
    if (b.whole) b.amount = p.iznos;
    return b;
}

// The beginning a completed note (its store failed, or its lines could not be read) stands
// for: the lines decided, else every sent line, else (a note an earlier version left) the
// beginning of the document the note's amount comes to, the whole one where none does.
// Nothing when the document's lines were not read.
std::optional<NotePrinted> DecidedOf(const PendingReceipt& p,
                                     const std::optional<std::vector<BeginningLine>>& read,
                                     bool whole) {
    if (!read || read->empty()) return std::nullopt;
    const std::vector<BeginningLine>& doc = *read;
    if (!p.printedLines && p.recorded && !p.sent.empty()) return CompletedOf(p, doc, whole);
    if (p.printedLines) {
        if (*p.printedLines >= doc.size()) return NotePrinted{doc.size(), p.iznos, true};
        NotePrinted b{*p.printedLines, {}, false};
        for (std::size_t i = 0; i < b.lines; ++i) b.amount += doc[i].Amount();
        return b;
    }
    // A note an earlier version left tells the beginning it decided by its amount only.
    rt::Money amount;
    for (std::size_t i = 0; !p.recorded && i + 1 < doc.size(); ++i) {
        amount += doc[i].Amount();
        if (amount == p.iznos) return NotePrinted{i + 1, amount, false};
    }
    return NotePrinted{doc.size(), p.iznos, true};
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
// driver's own record when it completed the whole receipt. A shorter beginning was paid with
// the parts only where they come to it exactly (a start-up's close after the parts taken);
// otherwise in cash, its own amount: the tender was for the whole receipt, and what the buyer
// gets back is told, not stored as change.
DocValues PaymentFor(const NoteEvidence& e, const NotePrinted& b, bool completed) {
    const PendingReceipt& p = e.note;
    DocValues v{p.iznos, p.got, p.cek, p.kre, p.ost, p.isecak, p.partner, p.lnkDokId, true};
    if (completed && b.whole) return v;
    v.iznos = b.amount;
    const auto paying = PartsPaying(e.parts, b.amount);
    if (paying && !paying->empty() && (b.whole || PaidSum(*paying) == b.amount)) {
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
// again: twice names them, for the cashier once the store holds.
std::string ClearCollected(const PendingReceipt& p, std::size_t lines, CreditLines& twice) {
    if (!YearQuery::IsYear(p.godina) || p.stavke.empty() || lines == 0) return kReleaseHeldSql;
    const std::size_t n = lines < p.stavke.size() ? lines : p.stavke.size();
    const std::vector<long long> printed(p.stavke.begin(), p.stavke.begin() + long(n));
    twice = NoLongerOwed(p.godina, printed);
    std::string oids;
    for (long long oid : printed) oids += (oids.empty() ? "" : ",") + std::to_string(oid);
    return std::string(kReleaseHeldSql) + "update posl" + rt::AllTrim(p.godina) + ".vido_stav" +
           kClearCollectedSql + oids + ");\r\n";
}

// Lines another receipt collected meanwhile: their amount goes back to the buyer.
void TellCollectedTwice(const PendingReceipt& p, const CreditLines& twice) {
    if (twice.names.empty()) return;
    std::string text = "Ove stavke veresije su u medjuvremenu naplacene drugim racunom:";
    for (const std::string& name : twice.names) text += "\r\n" + name;
    rt::MsgBox(text + "\r\nRacun " + p.dokid + " ih ne naplacuje ponovo: kupcu se vraca " +
                   AmountText(twice.amount) + ".",
               "Paznja");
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
    CreditLines twice;
    const std::string prefix =
        std::string(kLineDateSql) + (p.tip == "N" ? ClearCollected(p, b.lines, twice) : "");
    const auto [enter, leave] = NoteYearPath(p);
    if (!StoreDocument(p.dokid, branch, v, prefix, DropPendingSql(p.kid, p.dokid) + leave,
                       enter + before)) {
        rt::MsgBox(kStoreFailed, "Greska");
        return false;
    }
    w.KeepFiscalised({});
    if (p.tip == "N") {
        TellCollectedTwice(p, twice);
        AfterCollection(w, p.dokid, true, p.stampa, p.rptTip);
        return true;
    }
    if (p.tip == "V" && p.stampa)
        VIEWREPORT("RACUN", "V", rt::Value::List({rt::Value::List({"DOKID", p.dokid})}), false);
    NextDocument(w, true);
    return true;
}

// Whether the device may have printed lines of a receipt it did not finish: one that takes its
// document whole prints all of it or nothing.
bool PaperMayShowLines(const SettleEvidence& ev) {
    return !ev.takesWhole && LinesMayHaveGone(ev.e);
}

// Nothing of the note's receipt was printed: the note goes. A collection's copies go with it,
// their credit lines still owed; a sale's lines stay on screen as they are. paper: lines may
// have reached the device, and what it printed of them is explained.
bool DropSettled(TMain& w, const PendingReceipt& p, bool paper) {
    const bool collection = p.tip == "N" && OnScreen(p);
    const std::string text =
        (collection ? DropUnprintedSql(p, 0) : std::string()) + DropPendingSql(p.kid, p.dokid);
    if (!notetrip::Exec(text)) return false;
    w.KeepFiscalised({});
    if (collection) {
        w.Ds->ReFresh();
        w.SetIznos(w.LinesTotal());
        rt::MsgBox(std::string("Fiskalni racun naplate nije odstampan: naplata nije izvrsena.") +
                       (paper ? std::string(" ") + kPaperNotReceipt : std::string()) +
                       "\r\nStavke su ostale nenaplacene.",
                   "Paznja");
    }
    return true;
}

// Why a sale whose lines may have gone to the device is not fiscal (unpaid: nothing that
// finishes a receipt, its payment or a close, was sent), and what the paper it left is.
void TellUnfinished(const PendingReceipt& p, SettleRoad road, bool unpaid) {
    std::string text = "Racun " + p.dokid + " nije zavrsen na fiskalnom uredjaju" +
                       (unpaid ? ": naplata mu nije poslata, pa" : ", pa") +
                       " nije fiskalizovan i nije upisan. " + kPaperNotReceipt + "\r\n";
    text += road == SettleRoad::End ? "Prodaja se sada naplacuje i stampa iznova."
                                    : "Prodaja je na ekranu sa svim stavkama: naplatite je sa End.";
    rt::MsgBox(text, "Paznja");
}

// The device did not answer: nothing is known of the receipt, so nothing is decided.
void TellSilent(const PendingReceipt& p, SettleRoad road) {
    const bool later = road == SettleRoad::Start && !OnScreen(p);
    rt::MsgBox("Fiskalni uredjaj ne odgovara, pa se ne zna sta je zavrsio od racuna " + p.dokid +
                   ": nista nije upisano niti ponovo poslato uredjaju.\r\n" +
                   (later ? "Kada uredjaj ponovo odgovori, pokrenite program ponovo."
                          : "Prodaja ostaje na ekranu: kada uredjaj ponovo odgovori, pritisnite "
                            "End."),
               "Paznja");
}

// The cashier said nothing was printed while the device's figures could not be read: they
// alone can show whether the receipt was finished after all.
void TellWaiting(const PendingReceipt& p) {
    rt::MsgBox("Fiskalni uredjaj ne javlja stanje svog prometa, pa se racun " + p.dokid +
                   " ne stampa ponovo dok ga ne javi: tek ono pokazuje da li je racun ipak "
                   "zavrsen.\r\nProdaja ostaje na ekranu: kada uredjaj javi promet "
                   "(proverite ga), pritisnite End.",
               "Paznja");
}

// What the buyer handed over for the whole receipt and gets back of it when amount was
// taken: a sentence, or nothing when nothing goes back.
std::string HandedBack(const PendingReceipt& p, rt::Money amount) {
    const rt::Money handed = p.got + p.cek + p.kre + p.ost;
    if (handed <= amount) return {};
    return "\r\nKupac je predao " + AmountText(handed) + ": vratite mu " +
           AmountText(handed - amount) + ".";
}

std::string LineText(const BeginningLine& l) {
    return l.naziv + " " + rt::NTRIM(rt::Number(l.kol, 3)) + " x " + rt::NTRIM(l.cena.ToNumber());
}

std::string LinesText(const std::vector<BeginningLine>& doc, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < doc.size(); ++i)
        out += (out.empty() ? "" : ", ") + LineText(doc[i]);
    return out;
}

// A collection stored short of its copies: which credit lines it collected, which are still
// owed, and what the buyer gets back of what was handed over.
std::string CollectedShort(const PendingReceipt& p, const NotePrinted& b,
                           const std::vector<BeginningLine>& doc) {
    std::string text = "Fiskalni uredjaj je odstampao " + PrintedName(b) + " racuna naplate " +
                       p.dokid + " (" + AmountText(b.amount) + "): naplacene su samo stavke " +
                       LinesText(doc, 0, b.lines) + ".\r\nI dalje se duguju stavke " +
                       LinesText(doc, b.lines, doc.size()) + ".";
    return text + HandedBack(p, b.amount);
}

// Tells the cashier what became of a receipt settled outside its own closing (doc: its lines
// as they were before the store).
void TellStored(const PendingReceipt& p, const NotePrinted& b,
                const std::vector<BeginningLine>& doc) {
    if (b.whole && p.closedAtStart) {
        rt::MsgBox("Fiskalni racun " + p.dokid +
                       " je zatvoren pri pokretanju programa (ostatak je placen gotovinom) i "
                       "upisan je bez ponovne stampe.",
                   "Paznja");
        return;
    }
    if (b.whole) {
        rt::MsgBox("Fiskalni racun " + p.dokid + " je odstampan i upisan je bez ponovne stampe.",
                   "Paznja");
        return;
    }
    if (p.tip == "N") {
        rt::MsgBox(CollectedShort(p, b, doc), "Paznja");
        return;
    }
    rt::MsgBox("Fiskalni uredjaj je odstampao " + PrintedName(b) + " racuna " + p.dokid + " (" +
                   AmountText(b.amount) +
                   "): to je upisano, a ostale stavke su na novom racunu na ekranu." +
                   HandedBack(p, b.amount),
               "Paznja");
}

// Stores what the device printed and tells the cashier when told is set (doc: the document's
// lines as read before the store moves or drops those it did not print).
bool StoreAndTell(TMain& w, const SettleEvidence& ev, const NotePrinted& b, bool completed,
                  bool told) {
    if (!StoreSettled(w, ev.e, b, completed)) return false;
    if (told) TellStored(ev.e.note, b, ev.doc.value_or(std::vector<BeginningLine>{}));
    return true;
}

// The cashier said "nothing" while the device's figures could not be read: the note stays
// with its mark, marked so, until they can.
bool KeepUntilFiguresRead(const PendingReceipt& p) {
    PendingReceipt kept = p;
    kept.saidNothing = true;
    return SavePending(kept);
}

// Nothing of the note's receipt was finished: the note goes and the cashier learns what the
// paper the device may have left is. False when the note stays.
bool SettledUnfinished(TMain& w, const SettleEvidence& ev, const NoteVerdict& v, SettleRoad road) {
    const PendingReceipt& p = ev.e.note;
    const bool paper = PaperMayShowLines(ev);
    if (!DropSettled(w, p, paper)) return false;
    if (road == SettleRoad::Start && OtherYear(p))
        rt::MsgBox(
            "Racun " + p.dokid + " iz " + p.dokGodina + ". godine nije fiskalizovan i nije upisan.",
            "Paznja");
    else if (paper && p.tip != "N") TellUnfinished(p, road, v.unpaid);
    return true;
}

// A note settled for a closing of that road.
SettleResult Settle(TMain& w, const PendingReceipt& p, SettleRoad road) {
    // A completed note needs no word of the device's.
    const SettleEvidence ev = LoadEvidence(w.Fp, p, !p.zavrsen);
    if (p.zavrsen) {
        const std::optional<NotePrinted> b = DecidedOf(p, ev.doc, ev.takesWhole);
        if (!b) {
            KeepCompleted(w, p);
            return {Kind::Stopped, p};
        }
        // A completion this run reported was told when its store failed, and End stores it
        // as the cashier was asked to.
        const bool told = road != SettleRoad::End || !b->whole;
        if (!StoreAndTell(w, ev, *b, true, told)) return {Kind::Stopped, p};
        return {Kind::Stored, p};
    }
    bool asked = false;
    const std::optional<NoteVerdict> v = Decide(w, ev, true, &asked);
    if (!v) return {Kind::Stopped, p};  // unanswered: the next closing asks again
    switch (v->kind) {
        case NoteVerdict::Kind::Unread:
            rt::MsgBox(kNoteUnread, "Paznja");
            return {Kind::Stopped, p};
        case NoteVerdict::Kind::Silent: TellSilent(p, road); return {Kind::Silent, p};
        case NoteVerdict::Kind::Waiting: TellWaiting(p); return {Kind::Stopped, p};
        case NoteVerdict::Kind::Open:
            if (road == SettleRoad::End) return {Kind::Held, p};
            if (road == SettleRoad::Other) rt::MsgBox(kReceiptHeld, "Paznja");
            return {Kind::Stopped, p};
        default: break;
    }
    if (v->printed.lines == 0) {
        // A word given without the device's figures waits for them before anything is sent.
        if (asked && v->figuresUnread) {
            if (KeepUntilFiguresRead(p)) TellWaiting(p);
            else rt::MsgBox(kNoteUnread, "Paznja");
            return {Kind::Stopped, p};
        }
        if (!SettledUnfinished(w, ev, *v, road)) return {Kind::Stopped, p};
        // A collection taken back ends the closing: its receipt on screen is gone.
        return {p.tip == "N" ? Kind::Stored : Kind::Free, p};
    }
    // Stored without the closing the cashier asked for: the paper printed is the receipt.
    if (!StoreAndTell(w, ev, v->printed, false, true)) return {Kind::Stopped, p};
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
    const std::string told = stopped.empty() ? kNotCompleted : stopped;
    // A device that answered neither the request nor the state query after it gets nothing
    // more in this closing, the display included; the next closing settles the receipt.
    if (!completed &&
        (stopped == fpstop::kNoAnswer || stopped == fpstop::kNoAnswerUnpaid || failed)) {
        rt::MsgBox(told, "Paznja");
        return;
    }
    const SettleEvidence ev = LoadEvidence(w.Fp, p, !completed);
    if (completed) {
        if (const std::optional<NotePrinted> b = DecidedOf(p, ev.doc, ev.takesWhole))
            StoreSettled(w, ev.e, *b, true);
        else KeepCompleted(w, p);
        return;
    }
    // The display of a device behind a folder is one more request to the device program
    // that has just not finished the receipt: not waited for again.
    const auto stays = [&](const std::string& text) {
        rt::MsgBox(text, "Paznja");
        if (w.Fp && !w.Fp->ThroughFolder())
            w.Fp->Poruka("Prekid naplate:", AmountText(w.GetIznos()));
    };
    const std::optional<NoteVerdict> v = Decide(w, ev, false);
    if (v && v->kind == NoteVerdict::Kind::Silent) {
        rt::MsgBox(told, "Paznja");
        return;
    }
    if (!v || v->kind != NoteVerdict::Kind::Printed) return stays(told);
    if (v->printed.lines == 0) {
        const bool paper = PaperMayShowLines(ev);
        stays(paper ? told + "\r\n" + kPaperNotReceipt : told);
        DropSettled(w, p, paper);
        return;
    }
    StoreAndTell(w, ev, v->printed, false, true);
}

bool Fiscalise(TMain& w, PendingReceipt note, TType& pay, std::optional<long long> held,
               std::string* why) {
    PendingPayment(note, pay);
    // A silent device fails each exchange with the same box: the cashier reads it once.
    rt::SameBoxOnce oneBoxEach;
    // What the device shows before the receipt begins tells later whether it was printed: a
    // device that can tell it and did not is sent nothing.
    note.mark = held ? *held : w.Fp ? w.Fp->ReceiptMark(note.dokid) : -1;
    if (TFpDriver::MarkUnread(note.mark)) {
        *why = kMarkNotRead;
        return false;
    }
    if (!SavePending(note)) {
        *why = kNoteNotSaved;
        return false;
    }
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
    // A device that does not answer is not asked about the next note again.
    for (const PendingReceipt& p : notes)
        if (Settle(w, p, SettleRoad::Start).kind == Kind::Silent) return;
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
