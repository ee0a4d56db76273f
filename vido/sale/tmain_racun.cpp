// Closing the open receipt: the total, the dispatch by sale mode, the payment or buyer
// dialog and the fiscal receipt.
//
// No receipt is fiscalised twice and none is lost: before the device prints, a note of the
// document and its payment is stored (vido_fiskal), and the driver records in it each command
// before it goes. Whatever the receipt came to, what the device printed is settled on the one
// road every closing takes (settlement.h), which also settles a note an earlier closing left
// before this one begins.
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
#include "vido/sale/creditheld.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/saledocs.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/docnumbers.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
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

// Nothing went to the device: why, and what the cashier does.
void NotSent(const std::string& why) {
    rt::MsgBox(why + "\r\nProdaja ostaje na ekranu: pritisnite End ponovo.", "Paznja");
}

std::string Pos(const char* name) { return SysPos->Get(name).ToText(); }

// The receipt to the device; keys typed meanwhile are for the sale that comes next.
void Print(TMain& w, const PendingReceipt& note, TType& pay, std::optional<long long> mark) {
    w.Closing(true);
    std::string why;
    const bool sent = Fiscalise(w, note, pay, mark, &why);
    w.Closing(false);
    if (!sent) NotSent(why);
}

bool FiscalMode(const std::string& mode) {
    return mode == "G" || mode == "C" || mode == "K" || mode == "V";
}

}  // namespace

std::string AmountText(rt::Money m) {
    return rt::AllTrim(platform::TransformNumber(m.ToDouble(), "9,999,999.99")) + " Din";
}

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
    const std::string before = w.DokId;
    w.DokId = NextDokId(Pos("Kli_Sifra"), Pos("Pos_Sifra"), kVdRacun, &error).value_or("");
    if (w.DokId != before) w.SaleChanged();
    w.Qry->SetNoIVar("DOKID", w.DokId);
    w.Ds->ReFresh();
    w.SetIznos(rt::Money());
    w.LblRacun->setText(QString::fromStdString(DokIdPicture(w.DokId)));
    if (!error.empty()) rt::MsgBox(error, "Greska");
    if (display && w.Fp) w.Fp->Poruka(CashierName(), DokIdPicture(w.DokId));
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
    // A note an earlier closing left is settled first, on the one road.
    const SettleResult settled =
        SettleBefore(*this, FiscalMode(mode) ? SettleRoad::End : SettleRoad::Other);
    if (settled.kind != SettleResult::Kind::Free && settled.kind != SettleResult::Kind::Held)
        return;
    // A collection's copies that no note stands for are credit lines, never a sale: they go
    // back first, or the closing stops.
    if (settled.kind == SettleResult::Kind::Free && !NoCollectionCopies(*this)) return;
    std::optional<PendingReceipt> held;
    if (settled.kind == SettleResult::Kind::Held) {
        // The receipt the device holds open goes on as the kind of sale it began as.
        if (settled.note.tip == "S" && mode == "V") {
            rt::MsgBox(kReceiptHeld, "Paznja");
            return;
        }
        held = settled.note;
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
    if (!FiscalMode(mode)) return;
    // A wire transfer or a collection the device holds open, or a receipt whose payment has
    // begun, goes on as it was paid: the device takes the rest of the recorded parts.
    if (held && (held->tip != "S" || !NotedPaid(held->dokid).empty())) {
        TType pay;
        PaymentOf(*held, pay);
        Print(*this, *held, pay, held->mark);
        return;
    }
    if (const std::string twice = FpTwoPrices(DokId); !twice.empty()) {
        rt::MsgBox(twice + kTwoPricesOpen, "Paznja");  // nothing reached the device
        return;
    }
    if (Fp) Fp->Poruka("Za uplatu:", AmountText(total));
    PendingReceipt note = held.value_or(PendingReceipt{});
    const std::optional<long long> mark =
        held ? std::optional<long long>(held->mark) : std::nullopt;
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
        Print(*this, note, pay, mark);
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
    Print(*this, note, pay, mark);
}

void TMain::RecoverPending() { SettleAtStart(*this); }

std::optional<PendingReceipt> TMain::Fiscalised(const std::string& dokId) const {
    if (fiscalised_ && fiscalised_->dokid == dokId) return *fiscalised_;
    return std::nullopt;
}

void TMain::KeepFiscalised(const PendingReceipt& p) {
    if (p.dokid.empty()) fiscalised_.reset();
    else fiscalised_ = std::make_shared<PendingReceipt>(p);
}

}  // namespace vido
