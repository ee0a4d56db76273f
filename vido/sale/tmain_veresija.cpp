// Collecting credit sales: the lines marked in TNaplataVeresije are copied into the open
// receipt, the device prints it when the cashier asked for a fiscal receipt, and the "N"
// document is stored together with the clearing of the collected lines' credit flag.
//
// No receivable is lost or collected twice: the copies are appended all or none; the flags
// are cleared in the same transaction as the document row, after the device. A receipt the
// device did not complete keeps the copies of the beginning it printed, as its figures (or,
// where they cannot tell, the cashier) pick, and takes the others back. When the device
// completed it but the document could not be stored, the note of the receipt (vido_fiskal,
// with the collected lines) stays and the next closing of that receipt stores it without
// printing again.
#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gui/geometry.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/teditstring.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/data/yearquery.h"
#include "vido/documents/tnaplataveresije.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/sale/linecopy.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/tmain.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/nfslip.h"
#include "vido/shell/notebeginnings.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/viewreport.h"

namespace vido {

namespace {

constexpr Branch kCollection{
    'N',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "isecak,partner,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,"
    "$FP,$PERS);\r\n"};

// The noted lines of a stored receipt lose their credit flag (the schema's year is checked).
constexpr const char* kClearNotedSql =
    " set stt_ver=false\r\n"
    "where stt_ver and oid in (select stav_oid from vido_fiskal_stav where kid=$KLIJENT and "
    "dokid=$DOKID);\r\n";

constexpr const char* kCollectionNotCompleted =
    "Fiskalni racun nije zavrsen.\r\nNaplata nije izvrsena.";
constexpr const char* kNotStored = "Naplata nije upisana u bazu.\r\nStavke su ostale nenaplacene.";

struct Collection {
    PendingReceipt note;            // the document as it is to be stored
    bool fp = false;                // a fiscal receipt was asked for
    std::vector<long> rows;         // the collected rows of DsLista
    std::vector<long long> copies;  // their copies in the open receipt
};

DocValues ValuesOf(const PendingReceipt& p, bool fp) {
    return {p.iznos, p.got, p.cek, p.kre, p.ost, p.isecak, p.partner, "", fp};
}

void TakeBack(TMain& w, Collection& c) {
    if (!c.copies.empty()) {
        std::string oids;
        for (long long oid : c.copies) oids += (oids.empty() ? "" : ",") + std::to_string(oid);
        relata::PGEXEC(nullptr, "delete from vido_stav where oid in (" + oids + ");\r\n");
        c.copies.clear();
    }
    w.Ds->ReFresh();
    w.SetIznos(w.LinesTotal());
}

// Appends a copy of every marked line, in the list's present order (inside the caller's
// transaction).
bool AppendMarked(TMain& w, relata::TPgTable& lista, Collection& c) {
    const long n = lista.Empty() ? 0 : lista.RowCount();
    for (long r = 1; r <= n; ++r) {
        lista.GoTo(r);
        if (!lista.Get("stt").Bool()) continue;
        if (!AppendLine(*w.Ds, w.DokId, LineAt(lista, r), false)) return false;
        c.rows.push_back(r);
        c.copies.push_back(w.Ds->Get("oid").Int());
        c.note.stavke.push_back(lista.Get("oid").Int());
    }
    return true;
}

// The collected lines lose their credit flag through the list, the lines get today's date
// and the document row is inserted (inside the caller's transaction).
bool StoreRows(TMain& w, relata::TPgTable& lista, const Collection& c) {
    for (long r : c.rows) {
        lista.GoTo(r);
        if (!lista.Update(rt::Value::List({"stt_ver"}), rt::Value::List({false}))) return false;
    }
    // A note of the document goes with it, whichever way it is stored.
    const std::string drop = DropPendingSql(c.note.kid, c.note.dokid);
    return StoreDocument(w.DokId, kCollection, ValuesOf(c.note, c.fp), kLineDateSql, drop);
}

// A failed transaction kept none of the copies: the receipt shows its stored lines again.
void Forget(TMain& w, Collection& c) {
    c.copies.clear();
    c.rows.clear();
    c.note.stavke.clear();
    TakeBack(w, c);
}

// The slip instead of a fiscal receipt, the invoice when asked, then the next receipt.
void AfterStore(TMain& w, const std::string& dokId, bool fp, bool stampa,
                const std::string& rptTip) {
    if (!fp) PrintNfSlip(&w, dokId);
    if (stampa)
        VIEWREPORT("RACUN", rptTip, rt::Value::List({rt::Value::List({"DOKID", dokId})}), false);
    NextDocument(w, true);
}

// The first `keep` copies stay collected, paid in cash what they come to; the others go
// back with their credit flag untouched.
void KeepFirst(TMain& w, Collection& c, const NotePrinted& keep) {
    const std::size_t n = std::min(keep.lines, c.copies.size());
    std::vector<long long> kept(c.copies.begin(), c.copies.begin() + long(n));
    c.copies.erase(c.copies.begin(), c.copies.begin() + long(n));
    TakeBack(w, c);
    c.copies = std::move(kept);
    c.rows.resize(n);
    c.note.stavke.resize(n);
    c.note.iznos = c.note.got = keep.amount;
    c.note.cek = c.note.kre = c.note.ost = rt::Money();
}

// What the device printed of a collection's receipt it did not report completed: false, the
// copies back (or, the cashier not choosing, left with the note for the next closing), when
// nothing of it is to be stored; the copies it did not print go back.
bool KeepPrinted(TMain& w, Collection& c) {
    // With the sale commands the driver recorded as sent.
    const std::optional<NoteVerdict> v =
        Decided(w, LoadPending(c.note.kid, c.note.dokid).value_or(c.note));
    if (!v) return false;
    if (v->kind == NoteVerdict::Kind::Printed && v->printed.lines > 0) {
        if (!v->printed.whole) KeepFirst(w, c, v->printed);
        return true;
    }
    // Still open on the device, nothing printed, or an amount no beginning comes to.
    if (v->kind == NoteVerdict::Kind::NoMatch)
        NoBeginningPrinted(c.note, v->device.value_or(rt::Money()));
    else DropPending(c.note.kid, c.note.dokid);
    TakeBack(w, c);
    return false;
}

void Collect(TMain& w, TNaplataVeresije& dlg) {
    const TType& out = *dlg.OutParam;
    TType pay;
    for (const char* name : {"Izn", "Got", "Cek", "Kre", "Upl"}) pay.SetNoIVar(name, out.Get(name));
    pay.SetNoIVar("Rac", out.Get("Ost"));
    Collection c;
    c.fp = out.Get("Fp").Bool();
    c.note.kid = SysPos->Get("Kli_Sifra").ToText();
    c.note.dokid = w.DokId;
    c.note.tip = "N";
    PendingPayment(c.note, pay);
    c.note.isecak = out.Get("Isecak").Int();
    c.note.partner = out.Get("Partner").ToText();
    c.note.stampa = out.Get("Stampa").Bool();
    c.note.rptTip = out.Get("Tip").ToText();
    c.note.godina = dlg.ListYear();

    relata::TPgTable& lista = *dlg.DsLista;
    if (!c.fp) {
        // Nothing is printed in between: the copies and the store are one transaction.
        if (!InTransaction([&] { return AppendMarked(w, lista, c) && StoreRows(w, lista, c); })) {
            Forget(w, c);
            rt::MsgBox(kNotStored, "Greska");
            return;
        }
        w.SetIznos(w.LinesTotal());
        AfterStore(w, c.note.dokid, false, c.note.stampa, c.note.rptTip);
        return;
    }
    if (!InTransaction([&] { return AppendMarked(w, lista, c); })) return Forget(w, c);
    w.SetIznos(w.LinesTotal());
    if (const std::string twice = FpTwoPrices(w.DokId); !twice.empty()) {
        rt::MsgBox(twice + "\r\nNaplata nije izvrsena.", "Paznja");  // nothing reached the device
        return TakeBack(w, c);
    }
    c.note.mark = w.Fp ? w.Fp->ReceiptMark(c.note.dokid) : -1;
    if (!SavePending(c.note)) return TakeBack(w, c);  // nothing printed without the note
    const rt::Value returned = w.Fp ? w.Fp->Racun(&w, w.DokId, pay) : rt::Value();
    const bool completed = Completed(returned);
    if (!completed) {
        const std::string stopped = FpStoppedText(returned);
        rt::MsgBox(stopped.empty() ? kCollectionNotCompleted : stopped, "Paznja");
    }
    // A receipt whose end the device did not report may still have been printed, whole or a
    // beginning of it: the device's figures pick which, as at the sale's End.
    if (!completed && !KeepPrinted(w, c)) return;
    if (completed) {
        pay.SetData(returned);
        PendingPayment(c.note, pay);
    }
    c.note.zavrsen = true;
    SavePending(c.note);  // a failure here still leaves the earlier note: never printed twice
    if (!InTransaction([&] { return StoreRows(w, lista, c); })) {
        rt::MsgBox(kStoreFailed, "Greska");  // the copies and the note wait for the next closing
        return;
    }
    AfterStore(w, c.note.dokid, true, c.note.stampa, c.note.rptTip);
}

}  // namespace

bool StoreCollected(TMain& w, const PendingReceipt& p) {
    const auto [enter, leave] = NoteYearPath(p);
    std::string prefix = kLineDateSql;
    if (YearQuery::IsYear(p.godina) && !p.stavke.empty())
        prefix += "update posl" + rt::AllTrim(p.godina) + ".vido_stav" + kClearNotedSql;
    if (!StoreDocument(p.dokid, kCollection, ValuesOf(p, true), prefix,
                       DropPendingSql(p.kid, p.dokid) + leave, enter)) {
        rt::MsgBox(kStoreFailed, "Greska");
        return false;
    }
    AfterStore(w, p.dokid, true, p.stampa, p.rptTip);
    return true;
}

void TMain::RacunVeresija() {
    QPointer<TNaplataVeresije> dlg = new TNaplataVeresije(this);
    dlg->Create();
    platform::CenterControl(dlg);
    const int result = dlg->ShowModal(dlg->EdtTrazi);
    if (dlg && result == platform::MRESULT_OK) Collect(*this, *dlg);
    delete dlg.data();
}

}  // namespace vido
