// Closing the open receipt: the total, the dispatch by sale mode, the payment or buyer
// dialog, the fiscal receipt and the storing of the document.
//
// No receipt is fiscalised twice and none is lost: before the device prints, a note of the
// document and its payment is stored (vido_fiskal); it is marked once the device completed
// the receipt and removed by the same statement text that stores the document. A closing
// whose store failed keeps the receipt on screen, and the next closing of that number stores
// it from the note (or from memory, when the note could not be written) without printing
// again. A note not marked completed is stored only when the device shows that its receipt
// was printed; where the device cannot tell, the cashier is asked. While the device holds a
// receipt open the note stays: closing that receipt, here or at the next start, may print it.
#include <cstdlib>

#include "platform/gui/picture.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/closingguard.h"
#include "vido/sale/printedknown.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/saledocs.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/docnumbers.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/notebeginnings.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/viewreport.h"

namespace vido {

namespace {

constexpr const char* kCreditLinesSql =
    "update vido_stav set datum=now()::date\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and datum<>now()::date;\r\n"
    "\r\n"
    "update vido_stav set stt_ver=true\r\n"
    "where kid=$KLIJENT and dokid=$DOKID;\r\n"
    "\r\n";

constexpr Branch kStockCount{
    'P',
    "insert into vido_dok "
    "(kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$FP,$PERS);"
    "\r\n"};
// A wire-transfer sale is printed on the device, so its row says so (stt_fp true).
constexpr Branch kWire{
    'V',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "isecak,partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,"
    "$LNKDOKID,$FP,$PERS);\r\n"};
constexpr Branch kSale{
    'S',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$PARTNER,$"
    "LNKDOKID,"
    "$FP,$PERS);\r\n"};
constexpr Branch kCredit{
    'E',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "isecak,partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,"
    "$LNKDOKID,false,$PERS);\r\n"};

constexpr const char* kTwoPricesOpen =
    "\r\nRacun se ne moze fiskalizovati. Racun je ostao otvoren.";

// Lines on screen whose total is 0 or less (a deposit return alone) make no receipt.
constexpr const char* kNothingToPay =
    "Iznos racuna je 0,00 ili manji. Racun se ne moze zatvoriti: dodajte artikle ili "
    "stornirajte stavke.";

// The server refuses a document whose amount is not the sum of its lines.
constexpr const char* kAmountCheckSql = "select vido_dok_iznos_check($KLIJENT,$DOKID,$IZNOS);\r\n";

std::string Pos(const char* name) { return SysPos->Get(name).ToText(); }

DocValues FromPending(const PendingReceipt& p) {
    return {p.iznos, p.got, p.cek, p.kre, p.ost, p.isecak, p.partner, p.lnkDokId, true};
}

std::string AmountText(rt::Money m) {
    return rt::AllTrim(platform::TransformNumber(m.ToDouble(), "9,999,999.99")) + " Din";
}

}  // namespace

bool Completed(const rt::Value& pairs) {
    if (!pairs.IsArray()) return false;
    for (std::size_t i = 1; i <= pairs.Size(); ++i) {
        rt::Value pair = pairs[i];
        if (pair.IsArray() && rt::Upper(pair[1].ToText()) == kFpCompleted) return pair[2].Bool();
    }
    return false;
}

std::string CashierName() {
    auto part = [](const char* name) {
        rt::Value v = SysUsr->Get(name);
        return v.IsNil() ? std::string() : rt::AllTrim(v.ToText());
    };
    return part("Ime") + " " + part("Prezime");
}

// Runs the storing text of a branch; the text may carry more statements after it (the
// removal of the fiscal note), so they all succeed or none does.
bool StoreDocument(const std::string& dokId, const Branch& b, const DocValues& v,
                   const std::string& prefix, const std::string& after, const std::string& before) {
    TQuery q;
    q.Query = prefix + kAmountCheckSql + b.insert + b.values;
    q.SetNoIVar("KLIJENT", SysPos->Get("Kli_Sifra"));
    q.SetNoIVar("OBJEKAT", SysPos->Get("Pos_Sifra"));
    q.SetNoIVar("VD", kVdRacun);
    q.SetNoIVar("BROJ", rt::Right(dokId, 6));
    q.SetNoIVar("DOKID", dokId);
    q.SetNoIVar("MAGACIN", SysPos->Get("Obj_Sifra"));
    q.SetNoIVar("TIP", std::string(1, b.tip));
    q.SetNoIVar("KASIR", SysUsr->Get("Sifra"));
    q.SetNoIVar("PERS", SysPos->Get("Master_Persist").Bool());
    q.SetNoIVar("IZNOS", v.iznos.ToNumber());
    q.SetNoIVar("GOT", v.got.ToNumber());
    q.SetNoIVar("CEK", v.cek.ToNumber());
    q.SetNoIVar("KRE", v.kre.ToNumber());
    q.SetNoIVar("OST", v.ost.ToNumber());
    q.SetNoIVar("ISECAK", v.isecak);
    q.SetNoIVar("PARTNER", v.partner);
    q.SetNoIVar("LNKDOKID", v.lnkDokId);
    q.SetNoIVar("FP", v.fp);
    return relata::PGEXEC(nullptr, before + q.Result() + after);
}

void NextDocument(TMain& w, bool display) {
    std::string error;
    w.DokId = NextDokId(Pos("Kli_Sifra"), Pos("Pos_Sifra"), kVdRacun, &error).value_or("");
    w.Qry->SetNoIVar("DOKID", w.DokId);
    w.Ds->ReFresh();
    w.SetIznos(rt::Money());
    w.LblRacun->setText(QString::fromStdString(DokIdPicture(w.DokId)));
    if (!error.empty()) rt::MsgBox(error, "Greska");
    if (display && w.Fp) w.Fp->Poruka(CashierName(), DokIdPicture(w.DokId));
}

// Stores a fiscalised document from its note; false (and the receipt kept) on failure. The
// completion is kept in memory as well, so a retry never prints again whatever the note says.
// before runs first in the same text (the lines the device did not print moved away).
static bool StoreFiscalised(TMain& w, PendingReceipt p, const std::string& before = "") {
    p.zavrsen = true;
    w.KeepFiscalised(p);
    SavePending(p);  // a note that could not be written before is written now
    if (p.tip == "N") {
        if (!StoreCollected(w, p)) return false;
        w.KeepFiscalised({});
        return true;
    }
    const Branch& b = p.tip == "V" ? kWire : kSale;
    const auto [enter, leave] = NoteYearPath(p);
    if (!StoreDocument(p.dokid, b, FromPending(p), kLineDateSql,
                       DropPendingSql(p.kid, p.dokid) + leave, enter + before)) {
        rt::MsgBox(kStoreFailed, "Greska");
        return false;
    }
    w.KeepFiscalised({});
    if (p.tip == "V" && p.stampa)
        VIEWREPORT("RACUN", "V", rt::Value::List({rt::Value::List({"DOKID", p.dokid})}), false);
    NextDocument(w, true);
    return true;
}

// A beginning as the cashier names it.
static std::string BeginningName(const NotePrinted& b) {
    if (b.lines == 0) return "Nista";
    return b.lines == 1 ? "Stavka 1" : "Stavke 1-" + std::to_string(b.lines);
}

// The cashier's word on which beginning of a receipt the device printed, where its figures
// leave more than one: each shown with its lines and amount, and the device's amount where
// it has one. Nothing when the question was closed unanswered.
static std::optional<NotePrinted> CashierChooses(TMain& w, const PendingReceipt& p,
                                                 const NoteVerdict& v) {
    std::string text =
        "Racun " + p.dokid + " mozda je fiskalizovan.;" +
        (v.device ? "Fiskalni uredjaj je naplatio " + AmountText(*v.device) + ", racun iznosi "
                  : std::string("Fiskalni uredjaj ne javlja iznos, racun iznosi ")) +
        AmountText(p.iznos) + ".";
    std::vector<std::string> captions;
    for (const NotePrinted& b : v.choices) {
        std::string lines;
        for (const std::string& line : BeginningLines(p, b))
            lines += (lines.empty() ? ": " : ", ") + line;
        text += ";" + BeginningName(b) + lines + " = " + AmountText(b.amount);
        captions.push_back(BeginningName(b));
    }
    text += ";Sta je FP odstampao ?";
    const int chosen = ALERTBOX(&w, "Paznja", text, captions);
    if (chosen < 1 || std::size_t(chosen) > v.choices.size()) return std::nullopt;
    return v.choices[std::size_t(chosen - 1)];
}

std::optional<NoteVerdict> Decided(TMain& w, const PendingReceipt& p) {
    NoteVerdict v;
    if (w.Fp) v = PrintedByDevice(*w.Fp, p);
    else v.choices = NoteBeginnings(p);
    if (v.kind != NoteVerdict::Kind::Ask) return v;
    // A driver that records each command before it goes, with nothing recorded: nothing
    // went, so nothing printed, and nobody is asked.
    if (KnownPrinted(w.Fp, p, FpPrinted::Unknown) == FpPrinted::No) {
        v.kind = NoteVerdict::Kind::Printed;
        v.printed = NotePrinted{};
        v.choices.clear();
        return v;
    }
    const std::optional<NotePrinted> chosen = CashierChooses(w, p, v);
    if (!chosen) return std::nullopt;
    v.kind = NoteVerdict::Kind::Printed;
    v.printed = *chosen;
    return v;
}

// Stores the first lines the device printed as the document, paid in cash what they come
// to; the other lines move to the next document, the open receipt on screen. Only the open
// document's lines can come back on screen: another's stays noted, the cashier told.
static bool StorePrintedPart(TMain& w, PendingReceipt p, const NotePrinted& part) {
    if (OtherYear(p) || NextDokId(Pos("Kli_Sifra"), Pos("Pos_Sifra"), kVdRacun) != p.dokid) {
        rt::MsgBox("Fiskalni uredjaj je odstampao " + BeginningName(part) + " racuna " + p.dokid +
                       " (" + AmountText(part.amount) + "). Racun nije upisan.",
                   "Paznja");
        return false;
    }
    const std::optional<std::string> next =
        MakeDokId(Pos("Pos_Sifra"), kVdRacun, std::atol(rt::Right(p.dokid, 6).c_str()) + 1);
    if (!next) return false;
    const std::string move = MoveUnprintedSql(p, part.lines, *next);
    p.iznos = p.got = part.amount;
    p.cek = p.kre = p.ost = rt::Money();
    return StoreFiscalised(w, p, move);
}

void NoBeginningPrinted(const PendingReceipt& p, rt::Money device) {
    DropPending(p.kid, p.dokid);
    rt::MsgBox("Fiskalni uredjaj je naplatio " + AmountText(device) + ", a racun " + p.dokid +
                   " iznosi " + AmountText(p.iznos) +
                   ".\r\nIznos uredjaja ne odgovara stavkama racuna: racun nije upisan kao "
                   "fiskalizovan i ostaje otvoren.",
               "Paznja");
}

// Settles a note by what the device printed: the whole sale stored, a beginning stored and
// the rest brought back, a note of nothing printed dropped. False when the note stays (a
// receipt the device holds open, a question unanswered, a store that failed); *stored
// whether the document was stored.
static bool SettledBy(TMain& w, const PendingReceipt& p, const std::optional<NoteVerdict>& v,
                      bool* stored) {
    *stored = false;
    if (!v || v->kind == NoteVerdict::Kind::Open) return false;
    if (v->kind == NoteVerdict::Kind::NoMatch) {
        NoBeginningPrinted(p, v->device.value_or(rt::Money()));
        return true;
    }
    if (v->printed.lines == 0) {
        DropPending(p.kid, p.dokid);
        return true;
    }
    *stored = v->printed.whole ? StoreFiscalised(w, p) : StorePrintedPart(w, p, v->printed);
    return *stored;
}

// A note of the open receipt left by an earlier closing, settled by what the device printed:
// true when the closing ends there (stored, the cashier told, or not answered); false when
// it goes on, after a receipt not printed, or with the receipt the device still holds open
// (held gets the note's mark, taken before that receipt began).
static bool SettledEarlier(TMain& w, const std::string& kid, std::optional<long long>* held) {
    std::optional<PendingReceipt> p = w.Fiscalised(w.DokId);
    if (!p) p = LoadPending(kid, w.DokId);
    if (!p) return false;
    if (p->zavrsen) {
        StoreFiscalised(w, *p);
        return true;
    }
    const std::optional<NoteVerdict> v = Decided(w, *p);
    if (v && v->kind == NoteVerdict::Kind::Open) {
        *held = p->mark;
        return false;
    }
    bool stored = false;
    SettledBy(w, *p, v, &stored);
    return !v || v->kind == NoteVerdict::Kind::NoMatch || v->printed.lines > 0;
}

// Prints the fiscal receipt of a confirmed payment and stores the document. held: the mark
// of a receipt an earlier closing left open on the device.
static void Fiscalise(TMain& w, PendingReceipt note, TType& pay, std::optional<long long> held) {
    PendingPayment(note, pay);
    // A silent device fails each exchange with the same box: the cashier reads it once.
    rt::SameBoxOnce oneBoxEach;
    // What the device shows before the receipt begins tells later whether it was printed.
    note.mark = held ? *held : w.Fp ? w.Fp->ReceiptMark(note.dokid) : -1;
    if (!SavePending(note)) return;  // nothing printed without the note
    rt::Value returned = w.Fp ? w.Fp->Racun(&w, w.DokId, pay) : rt::Value();
    if (!Completed(returned)) {
        const std::string stopped = FpStoppedText(returned);
        rt::MsgBox(stopped.empty() ? kNotCompleted : stopped, "Paznja");
        // The device answered neither the request nor the state query after it: nothing
        // more goes to it in this closing, the display included; the note stays and the
        // next closing settles the receipt.
        if (stopped == fpstop::kNoAnswer) return;
        // The device tells at once whether the receipt was printed after all; where it
        // cannot, or it still holds the receipt open, the note stays and the next closing
        // asks again.
        const FpPrinted printed =
            w.Fp ? KnownPrinted(w.Fp, note, w.Fp->Printed(note.mark, note.iznos)) : FpPrinted::No;
        if (printed != FpPrinted::Yes) {
            if (printed == FpPrinted::No) DropPending(note.kid, note.dokid);
            if (w.Fp) w.Fp->Poruka("Prekid naplate:", AmountText(w.GetIznos()));
            return;
        }
        StoreFiscalised(w, note);
        return;
    }
    pay.SetData(returned);
    PendingPayment(note, pay);
    StoreFiscalised(w, note);
}

void TMain::Racun(const std::string& mode) {
    // The total of the lines in memory, round(kol × cena, 2) each.
    const long row = Ds->RecNo();
    rt::Money total;
    for (Ds->GoTop(); !Ds->Eof(); Ds->Skip())
        total += rt::Money::Times(Ds->Get("kol").Double(), rt::Money::FromValue(Ds->Get("cena")));
    Ds->GoTo(row);
    brw->RefreshAll();
    SetIznos(total);
    // A receipt of this sale held or maybe printed on the device ends only as fiscalised.
    if (const std::string bar = FiscalNoteBar(*this, mode); !bar.empty()) {
        rt::MsgBox(bar, "Paznja");
        return;
    }

    const bool hasLines = !Ds->Empty() && total > rt::Money();
    const bool stockCount = SysApp->Get("Popis").Bool();
    if (!hasLines) {  // refunds, take-overs and collections start from an empty receipt
        if (stockCount) return;
        if (mode == "S") RacunStorno();
        if (mode == "U") RacunPreuzmi();
        if (mode == "N") RacunVeresija();
        const bool closing =
            mode == "G" || mode == "C" || mode == "K" || mode == "V" || mode == "E";
        if (closing && !Ds->Empty()) rt::MsgBox(kNothingToPay, "Paznja");
        return;
    }

    const std::string kid = Pos("Kli_Sifra");
    if (stockCount) {
        DocValues v;
        v.iznos = v.ost = total;
        if (StoreDocument(DokId, kStockCount, v, kLineDateSql, DropPendingSql(kid, DokId)))
            NextDocument(*this, false);
        return;
    }
    if (mode == "E") {
        TType buyer;
        if (RunBuyerDialog(this, "E", buyer) != 1) return;
        DocValues v;
        v.iznos = v.ost = total;
        v.partner = buyer.Get("Sifra").ToText();
        // A note of the document (none may stand here) goes with the store, never left.
        if (StoreDocument(DokId, kCredit, v, kCreditLinesSql, DropPendingSql(kid, DokId)))
            NextDocument(*this, true);
        return;
    }
    if (mode != "G" && mode != "C" && mode != "K" && mode != "V") return;

    // A receipt an earlier closing may have printed, whose document is not stored.
    std::optional<long long> held;
    if (SettledEarlier(*this, kid, &held)) return;
    if (const std::string twice = FpTwoPrices(DokId); !twice.empty()) {
        rt::MsgBox(twice + kTwoPricesOpen, "Paznja");  // nothing reached the device
        return;
    }
    if (Fp) Fp->Poruka("Za uplatu:", AmountText(total));
    PendingReceipt note;
    note.kid = kid;
    note.dokid = DokId;
    note.tip = mode == "V" ? "V" : "S";
    TType pay;
    if (mode == "V") {
        TType buyer;
        if (RunBuyerDialog(this, "V", buyer) != 1) {
            if (Fp) Fp->Poruka("Prekid naplate:", AmountText(total));
            return;
        }
        for (const char* name : {"Izn", "Rac", "Upl"}) pay.SetNoIVar(name, total.ToNumber());
        for (const char* name : {"Got", "Cek", "Kre"}) pay.SetNoIVar(name, 0);
        note.partner = buyer.Get("Sifra").ToText();
        note.isecak = buyer.Get("Isecak").Int();
        note.stampa = buyer.Get("Stampa").Bool();  // the invoice, once the document is stored
        Fiscalise(*this, note, pay, held);
        return;
    }
    for (const char* name : {"Izn", "Upl"}) pay.SetNoIVar(name, total.ToNumber());
    pay.SetNoIVar("Got", mode == "G" ? total.ToNumber() : rt::Number(0));
    pay.SetNoIVar("Cek", mode == "C" ? total.ToNumber() : rt::Number(0));
    pay.SetNoIVar("Kre", mode == "K" ? total.ToNumber() : rt::Number(0));
    pay.SetNoIVar("Rac", 0);
    if (TNaplata::Run(this, "Naplata racuna", pay, mode[0]) != 1) {
        if (Fp) Fp->Poruka("Prekid naplate:", AmountText(total));
        return;
    }
    note.partner = Partner;
    note.lnkDokId = LnkDokId;
    Fiscalise(*this, note, pay, held);
}

void TMain::RecoverPending() {
    auto notes = UnstoredPending(Pos("Kli_Sifra"), Pos("Pos_Sifra"));
    if (notes.empty()) return;
    // Only once the device has no receipt open: an open one is closed at the start first.
    if (Fp && Fp->RacunInfo().first) return;
    for (const PendingReceipt& p : notes) {
        if (p.zavrsen) {
            if (!StoreFiscalised(*this, p)) return;
            continue;
        }
        const std::optional<NoteVerdict> v = Decided(*this, p);
        bool stored = false;
        // A receipt still open on the device, or a question unanswered, keeps its note; a
        // store that failed stops here.
        if (!SettledBy(*this, p, v, &stored)) {
            if (v && v->kind == NoteVerdict::Kind::Printed) return;
            continue;
        }
        // Another year's lines cannot come back on this year's receipt.
        if (v->kind == NoteVerdict::Kind::Printed && v->printed.lines == 0 && OtherYear(p))
            rt::MsgBox("Racun " + p.dokid + " iz " + p.dokGodina +
                           ". godine nije fiskalizovan i nije upisan.",
                       "Paznja");
    }
}

bool ClaimOpenReceipt(TFpDriver& fp) {
    const std::string kid = Pos("Kli_Sifra");
    const std::string objekat = Pos("Pos_Sifra");
    const auto notes = UnstoredPending(kid, objekat);
    if (notes.empty()) return false;
    const PendingReceipt& p = notes.back();  // only the newest can still be open
    // A wire-transfer sale or a collection is finished by its own dialog, not by End: the
    // cashier is asked as before.
    if (p.zavrsen || p.tip != "S" || OtherYear(p) || NextDokId(kid, objekat, kVdRacun) != p.dokid)
        return false;
    return fp.ResumeReceipt(p.dokid);
}

std::optional<PendingReceipt> TMain::Fiscalised(const std::string& dokId) const {
    if (fiscalised_ && fiscalised_->dokid == dokId) return *fiscalised_;
    return std::nullopt;
}

void TMain::KeepFiscalised(const PendingReceipt& p) {
    if (p.dokid.empty()) fiscalised_.reset();
    else fiscalised_ = std::make_shared<PendingReceipt>(p);
}

}  // namespace vido
