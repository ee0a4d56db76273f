// Refund of an issued receipt: the cashier picks it in TStorno; the device prints a
// non-fiscal proof when asked, the negated lines and the "T" document are stored together
// under the open receipt's number, and the refunded lines may be copied into the next
// receipt, linked to the refunded one, to be corrected and sold again.
#include <QPointer>

#include "platform/gui/dialog.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "runtime/ui.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/documents/tstorno.h"
#include "vido/sale/linecopy.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/stornoproof.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/timeofday.h"

namespace vido {

namespace {

constexpr Branch kRefund{
    'T',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$PARTNER,$"
    "LNKDOKID,false,$PERS);\r\n"};

constexpr const char* kNotStored = "Storno nije upisan !";
constexpr const char* kNotCopied = "Stavke nisu kopirane u novi racun !";

rt::Money Amount(const TType& out, const char* name) { return rt::Money::FromValue(out.Get(name)); }

// The refund document's values: the refunded receipt's amounts with their sign reversed.
DocValues RefundValues(const TType& out) {
    DocValues v;
    v.iznos = -Amount(out, "Izn");
    v.got = -Amount(out, "Got");
    v.cek = -Amount(out, "Cek");
    v.kre = -Amount(out, "Kre");
    v.ost = -Amount(out, "Ost");
    v.partner = out.Get("Partner").ToText();
    v.lnkDokId = out.Get("DokId").ToText();
    return v;
}

std::vector<std::string> Proof(const std::string& dokId, const TType& out,
                               const std::vector<SourceLine>& lines) {
    RefundProof p;
    p.cashier = CashierName();
    p.dokId = dokId;
    p.refundedId = out.Get("DokId").ToText();
    p.date = Today();
    p.time = TimeText(TimeOfDay());
    for (const SourceLine& l : lines) p.lines.push_back({l.naziv, l.kol, l.cena, l.iznos});
    p.got = Amount(out, "Got");
    p.cek = Amount(out, "Cek");
    p.kre = Amount(out, "Kre");
    p.ost = Amount(out, "Ost");
    p.izn = Amount(out, "Izn");
    return ProofText(p);
}

}  // namespace

void TMain::RacunStorno() {
    QPointer<TStorno> dlg = new TStorno(this);
    dlg->Create();
    platform::CenterControl(dlg);
    const int result = dlg->ShowModal(dlg->BrwDok);
    if (!dlg || result != platform::MRESULT_OK) {
        delete dlg.data();
        return;
    }
    TType out;
    out.SetData(dlg->OutParam->GetData());
    const std::vector<SourceLine> lines = SourceLines(*dlg->DsStv);

    if (out.Get("NfDok").Bool() && Fp) Fp->Tekst(Proof(DokId, out, lines));

    // The negated lines and the header together: a refused header leaves no lines behind
    // that a second Ctrl+S would store again.
    const bool stored = InTransaction([&] {
        for (const SourceLine& l : lines)
            if (!AppendLine(*Ds, DokId, Negated(l), true)) return false;
        return StoreDocument(DokId, kRefund, RefundValues(out), kLineDateSql,
                             DropPendingSql(SysPos->Get("Kli_Sifra").ToText(), DokId));
    });
    if (!stored) {
        Ds->ReFresh();
        SetIznos(LinesTotal());
        rt::MsgBox(kNotStored, "Greska");
        delete dlg.data();
        return;
    }
    NextDocument(*this, true);

    if (out.Get("NfCopy").Bool() && !DokId.empty()) {  // no number left: nothing to copy into
        rt::Money total;
        const bool copied = InTransaction([&] {
            for (const SourceLine& l : lines) {
                if (!AppendLine(*Ds, DokId, l, true)) return false;
                total += l.iznos;
            }
            return true;
        });
        if (copied) {
            // The link first, then the total once: the title then names the linked receipt.
            LnkDokId = out.Get("DokId").ToText();
            SetIznos(total);
            platform::PostKey(brw, platform::K_CTRL_PGDN);
        } else {
            Ds->ReFresh();
            LnkDokId.clear();
            SetIznos(LinesTotal());
            rt::MsgBox(kNotCopied, "Greska");
        }
    } else {
        LnkDokId.clear();
    }
    delete dlg.data();
}

}  // namespace vido
