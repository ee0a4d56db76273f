/*
 * Picks a buyer for a sale of kind "V" or "E". The constructor prepares the partner search with
 * "*". Create reads Tip to set the print box, so RunVirmanski sets Tip first. Trazi re-runs the
 * search with the typed text. Odaberi checks the choice and the coupon, fills OutParam and ends
 * the dialog. RunVirmanski then appends OutParam to the caller's record and deletes the dialog.
 */
#include "vido/documents/tvirmanski.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"

namespace vido {

namespace {

// "@BUFFER" fills the text with its quotes doubled, so it stays inside the pattern literal.
const char* const kSearch =
    "select sifra, pib, naziv, vlasnik, adresa, mesto\r\n"
    "from partneri\r\n"
    "where sifra=$BUFFER or pib=$BUFFER or mb=$BUFFER or to_ascii(naziv) ilike "
    "to_ascii('%@BUFFER%')\r\n"
    "order by naziv;\r\n";

}  // namespace

TVirmanski::TVirmanski(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Odabir kupca", size, std::move(pp));
    Qry->Query = kSearch;
    Qry->SetNoIVar("Buffer", rt::Value("*"));
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry));
}

TVirmanski* TVirmanski::Create() {
    // The search row sits 30 pixels above the bottom; the grid fills the space from y 40 down to 6
    // pixels above that row.
    const int top = height() - 30;
    EdtTrazi = new TEditString(this, {8, top}, {220, 22});
    EdtTrazi->Length = 30;
    EdtTrazi->Create();
    EdtTrazi->KeyBoard = [this](int key, QWidget*) {
        // Key 13 (Enter) searches, the same as the icon.
        if (key == 13) Trazi();
    };
    IcoTrazi = ToolIcon(this, 143, {232, top - 1});
    IcoTrazi->Activate = [this](QPoint, TIcon*) { Trazi(); };
    ChkRacun = new QCheckBox(QString::fromUtf8("Štampa računa"), this);
    platform::SetPosAndSize(ChkRacun, {268, top}, {120, 22});
    // A sale on credit prints no invoice: the box would promise what does not happen.
    const bool prints = InpParam->Get("Tip").Text() != "E";
    ChkRacun->setChecked(prints);
    ChkRacun->setEnabled(prints);
    ChkRacun->setFocusPolicy(Qt::StrongFocus);

    Brw = BuyerGrid(this, {8, 40}, {width() - 16, top - 46}, Ds);
    Brw->Footter = false;
    Brw->SizeCols = false;
    Brw->Create();

    LblIsecak = new QLabel(QString::fromUtf8("Fiskalni isečak"), this);
    LblIsecak->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetPosAndSize(LblIsecak, {8, 8}, {80, 24});
    EdtIsecak = new TEditString(this, {92, 9}, {80, 22});
    EdtIsecak->Length = 8;
    EdtIsecak->Picture = "@N";
    EdtIsecak->Create();
    BtnOk = PushButton(this, "Odaberi", "8.MS Sans Serif Bold", {width() - 180, 8});
    BtnCancel = PushButton(this, "Odustani", "8.MS Sans Serif", {width() - 92, 8});
    connect(BtnOk, &QPushButton::clicked, this, [this] { Odaberi(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    return this;
}

void TVirmanski::Trazi() {
    const std::string text = rt::AllTrim(EdtTrazi->text().toStdString());
    // Blank text leaves the previous results in the grid.
    if (text.empty()) return;
    Qry->SetNoIVar("Buffer", rt::Value(text));
    Ds->ReFresh();
}

void TVirmanski::Odaberi() {
    if (Ds->Empty()) {
        rt::MsgBox("Odaberite kupca.", "Paznja");
        return;
    }
    const std::string coupon = rt::AllTrim(EdtIsecak->GetData());
    // The coupon is required only for "V"; for "E", an empty coupon goes to CouponNumber as it is.
    if (InpParam->Get("Tip").Text() == "V" && coupon.empty()) {
        rt::MsgBox("Unesite broj fisklanog isecka.", "Paznja");
        return;
    }
    // The buyer is the row under the grid's cursor.
    OutParam->SetNoIVar("Sifra", Ds->Get("sifra"));
    OutParam->SetNoIVar("Isecak", rt::Value(CouponNumber(coupon)));
    OutParam->SetNoIVar("Stampa", rt::Value(ChkRacun->isChecked()));
    SetModalResult(platform::MRESULT_OK);
}

int RunVirmanski(QWidget* owner, const std::string& tip, TType& out) {
    QPointer<TVirmanski> dlg = new TVirmanski(owner);
    dlg->InpParam->SetNoIVar("Tip", rt::Value(tip));
    dlg->Create();
    platform::CenterControl(dlg);
    const int result = dlg->ShowModal(dlg->EdtTrazi);
    if (!dlg) return platform::MRESULT_CANCEL;
    // The pairs are appended whatever the result; only Odaberi fills OutParam.
    out.Append(dlg->OutParam->GetData());
    delete dlg.data();
    return result;
}

}  // namespace vido
