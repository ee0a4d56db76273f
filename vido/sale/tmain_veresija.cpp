// Collecting credit sales: the lines marked in TNaplataVeresije are copied into the open
// receipt, the device prints it when the cashier asked for a fiscal receipt, and the "N"
// document is stored together with the clearing of the collected lines' credit flag.
//
// No receivable is lost or collected twice: the copies are appended all or none, recorded
// with the credit lines they copy once those are found still owed and held by no other
// receipt of any register (creditheld.h). Without a fiscal receipt the flags are cleared in
// the same transaction. With one, what the device printed is settled on the one road every
// closing takes (settlement.h): the beginning it printed is stored as the collection and
// exactly its credit lines are collected; the copies it did not print go, their credit lines
// still owed; while the device may still print the receipt, the copies stay on screen with
// their note and End finishes it. Copies that could not be taken back are never sold: they
// stay recorded, and the next closing takes them back first.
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
#include "vido/sale/creditheld.h"
#include "vido/sale/linecopy.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/nfslip.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/viewreport.h"

namespace vido {

namespace {

constexpr const char* kNotStored = "Naplata nije upisana u bazu.\r\nStavke su ostale nenaplacene.";
constexpr const char* kNotCollected = "\r\nNaplata nije izvrsena.";
// The device was sent nothing: the same collection can be made again.
constexpr const char* kCollectAgain =
    "\r\nNaplata nije izvrsena, stavke veresije su ostale nenaplacene: ponovite naplatu sa "
    "Ctrl+N.";

struct Collection {
    PendingReceipt note;            // the document as it is to be stored
    bool fp = false;                // a fiscal receipt was asked for
    std::vector<long> rows;         // the collected rows of DsLista
    std::vector<long long> copies;  // their copies in the open receipt
    std::string refused;            // why the marked lines cannot be collected now
};

DocValues ValuesOf(const PendingReceipt& p, bool fp) {
    return {p.iznos, p.got, p.cek, p.kre, p.ost, p.isecak, p.partner, "", fp};
}

// The receipt shows its stored lines.
void ShowStored(TMain& w) {
    w.Ds->ReFresh();
    w.SetIznos(w.LinesTotal());
}

// Nothing reached the device: the copies go with their records, and the cashier reads why
// (why) and what comes next (next). Copies the server would not take back stay recorded, so
// that no closing sells them: the cashier is told that instead.
void TakeBack(TMain& w, Collection& c, const std::string& why, const char* next,
              const char* title) {
    const bool gone = TakeBackCopies(c.note.kid, w.DokId).has_value();
    c.copies.clear();
    ShowStored(w);
    rt::MsgBox(why + (gone ? next : kNotCollected), title);
    if (!gone) rt::MsgBox(kCopiesStand, "Greska");
}

// The oids of the marked credit lines, in the list's present order.
std::vector<long long> Marked(relata::TPgTable& lista) {
    std::vector<long long> out;
    const long n = lista.Empty() ? 0 : lista.RowCount();
    for (long r = 1; r <= n; ++r)
        if (lista.Cell(r, lista.ColPos("stt")).Bool())
            out.push_back(lista.Cell(r, lista.ColPos("oid")).Int());
    return out;
}

// Appends a copy of every marked line, in the list's present order, and records the copies
// with their credit lines, once those are locked and found free (inside the caller's
// transaction).
bool AppendMarked(TMain& w, relata::TPgTable& lista, Collection& c) {
    const std::optional<std::vector<std::string>> unavailable =
        UnavailableLines(c.note.godina, Marked(lista), c.note.kid, c.note.dokid);
    if (!unavailable) return false;
    if (!unavailable->empty()) {
        c.refused = UnavailableText(*unavailable);
        return false;
    }
    std::vector<HeldLine> held;
    const long n = lista.Empty() ? 0 : lista.RowCount();
    for (long r = 1; r <= n; ++r) {
        lista.GoTo(r);
        if (!lista.Get("stt").Bool()) continue;
        if (!AppendLine(*w.Ds, w.DokId, LineAt(lista, r), false)) return false;
        c.rows.push_back(r);
        c.copies.push_back(w.Ds->Get("oid").Int());
        c.note.stavke.push_back(lista.Get("oid").Int());
        held.push_back({c.note.stavke.back(), c.copies.back()});
    }
    return HoldLines(c.note.kid, c.note.dokid, c.note.godina, held);
}

// The collected lines lose their credit flag through the list, the lines get today's date
// and the document row is inserted, the copies' records going with it (inside the caller's
// transaction).
bool StoreRows(TMain& w, relata::TPgTable& lista, const Collection& c) {
    for (long r : c.rows) {
        lista.GoTo(r);
        if (!lista.Update(rt::Value::List({"stt_ver"}), rt::Value::List({false}))) return false;
    }
    // A note of the document goes with it, whichever way it is stored.
    const std::string drop = DropPendingSql(c.note.kid, c.note.dokid);
    return StoreDocument(w.DokId, kCollectionBranch, ValuesOf(c.note, c.fp),
                         std::string(kLineDateSql) + kReleaseHeldSql, drop);
}

// A failed transaction kept none of the copies: the receipt shows its stored lines again,
// and the cashier learns which lines could not be collected.
void Forget(TMain& w, Collection& c, const char* otherwise) {
    c.copies.clear();
    c.rows.clear();
    c.note.stavke.clear();
    ShowStored(w);
    if (!c.refused.empty()) rt::MsgBox(c.refused, "Paznja");
    else if (otherwise) rt::MsgBox(otherwise, "Greska");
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
        if (!InTransaction([&] { return AppendMarked(w, lista, c) && StoreRows(w, lista, c); }))
            return Forget(w, c, kNotStored);
        w.SetIznos(w.LinesTotal());
        AfterCollection(w, c.note.dokid, false, c.note.stampa, c.note.rptTip);
        return;
    }
    if (!InTransaction([&] { return AppendMarked(w, lista, c); })) return Forget(w, c, nullptr);
    w.SetIznos(w.LinesTotal());
    if (const std::string twice = FpTwoPrices(w.DokId); !twice.empty())
        return TakeBack(w, c, twice, kNotCollected, "Paznja");
    if (std::string why; !Fiscalise(w, c.note, pay, std::nullopt, &why))
        TakeBack(w, c, why, kCollectAgain, "Greska");
}

}  // namespace

void AfterCollection(TMain& w, const std::string& dokId, bool fp, bool stampa,
                     const std::string& rptTip) {
    if (!fp) PrintNfSlip(&w, dokId);
    if (stampa)
        VIEWREPORT("RACUN", rptTip, rt::Value::List({rt::Value::List({"DOKID", dokId})}), false);
    NextDocument(w, true);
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
