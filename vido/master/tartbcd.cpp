/*
 * A dialog that lists one article's barcodes and edits them. The query Qry holds kList and feeds
 * the table Ds on artikli_barkod, which the browse Brw shows. InpParam carries the article's Id
 * and Naziv, and OnFormLoad binds them, so the opener fills InpParam before calling Create. Enter
 * in the field or the add icon appends a barcode, and the two other icons delete one or all. Space
 * or a selected row makes that barcode the only active one.
 */
#include "vido/master/tartbcd.h"

#include <QLabel>
#include <QPointer>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/talert.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"

namespace vido {

namespace {

using rt::Value;

const char* const kList =
    "select barkod, status, oid\r\n"
    "from artikli_barkod\r\n"
    "where sifra=$SIFRA #OID\r\n"
    "order by barkod;\r\n";
// One statement, so a failure leaves the active barcode as it was.
const char* const kActivate =
    "update artikli_barkod set status=(oid=$AKTIVAN)\r\n"
    "where sifra=$SIFRA;\r\n";

// True only when the answer is 2, the second button, "Da".
bool Ask(QWidget* owner, const char* text) {
    return ALERTBOX(owner, "Paznja", text, {"Ne", "Da"}, 12) == 2;
}

}  // namespace

TArtBcd::TArtBcd(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags), InpParam(TType::New()), Qry(TQuery::New()) {
    SetDialogLook(this, "Barkodovi", pos, size, std::move(pp));
    Qry->Query = kList;
    // "*" is bound only until OnFormLoad binds the article's Id.
    Qry->SetNoIVar("Sifra", Value("*"));
    Ds = relata::TPgTable::New(nullptr, Value(Qry), "artikli_barkod");
    if (visible) show();
}

TArtBcd* TArtBcd::Create() {
    Lbl = new QLabel(QStringLiteral("Naziv"), this);
    Lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetBackground(Lbl, platform::CLR_PALEGRAY);
    platform::SetForeground(Lbl, platform::CLR_DARKRED);
    platform::SetPosAndSize(Lbl, {4, 196}, {293, 20});

    Edt = new TEditString(this, {4, 168}, {168, 24});
    Edt->Picture = "@N";
    // A barcode is up to 13 characters.
    Edt->Length = 13;
    platform::SetBackground(Edt, platform::SYSCLR_ENTRYFIELD);
    Edt->KeyBoard = [this](int key, QWidget*) {
        if (key == platform::K_ENTER) BcdAdd();
    };
    Edt->setFocusPolicy(Qt::StrongFocus);
    Edt->Create();

    // Makes a 24x24 icon at x on the y = 168 row that calls the given member when activated.
    auto icon = [this](int x, int picture, void (TArtBcd::*action)()) {
        auto* i = new TIcon(this, {x, 168}, {24, 24});
        i->Caption = picture;
        i->Activate = [this, action](QPoint, TIcon*) { (this->*action)(); };
        return i->Create();
    };
    IcoAdd = icon(180, 140, &TArtBcd::BcdAdd);
    IcoDel = icon(212, 126, &TArtBcd::BcdDel);
    IcoDelAll = icon(244, 127, &TArtBcd::BcdDelAll);

    Brw = new TDsBrowse(this, this, {4, 4}, {292, 160});
    Brw->DataSet = Ds;
    Brw->FntSize = 12;
    Brw->ColNames = Value::List({"barkod", "status"});
    // Only the barcode column gets a picture, 13 wide.
    Brw->ColPictures = Value::List({13, Value()});
    Brw->ItemSelected = [this](long) { SetBarkod(); };
    Brw->KeyBoard = [this](int key) {
        if (key == platform::K_SPACE) SetBarkod();
    };
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->Create();
    platform::SetBackground(Brw, platform::SYSCLR_ENTRYFIELD);
    OnFormLoad();
    return this;
}

void TArtBcd::OnFormLoad() {
    // Reads InpParam, which therefore must be filled before Create runs this.
    Lbl->setText(QString::fromStdString(InpParam->Get("Naziv").Text()));
    Qry->SetNoIVar("Sifra", InpParam->Get("Id"));
    Ds->ReFresh();
}

void TArtBcd::BcdAdd() {
    const std::string barkod = Edt->GetData();
    if (rt::AllTrim(barkod).empty()) return;
    // An article's first barcode is stored active; later ones are added inactive.
    const bool first = Ds->Empty();
    // Append may run code that destroys the dialog, so self is checked before Edt is touched.
    QPointer<TArtBcd> self(this);
    const bool ok = Ds->Append(Value::List({"barkod", "sifra", "status"}),
                               Value::List({Value(barkod), InpParam->Get("Id"), Value(first)}));
    if (!self) return;
    // A refused barcode stays in the field to be mended.
    if (ok) Edt->SetData(Value(""));
    Edt->setFocus();
}

void TArtBcd::BcdDel() {
    if (Ds->Empty()) return;
    QPointer<TArtBcd> self(this);
    // The question runs its own event loop, so the dialog may be gone when it returns.
    if (!Ask(this, "Obrisati barkod ?") || !self) return;
    Ds->Delete();
}

void TArtBcd::BcdDelAll() {
    if (Ds->Empty()) return;
    QPointer<TArtBcd> self(this);
    if (!Ask(this, "Obrisati sve barkodove ?") || !self) return;
    Ds->Zap();
}

void TArtBcd::SetBarkod() {
    if (Ds->Empty()) return;
    // The oid of the selected row identifies the barcode to activate.
    const Value oid = Ds->Get("oid");
    auto q = TQuery::New();
    q->Query = kActivate;
    q->SetNoIVar("Aktivan", oid);
    q->SetNoIVar("Sifra", InpParam->Get("Id"));
    QPointer<TArtBcd> self(this);
    // One update sets status true for that oid and false for every other barcode of the article.
    // On failure the list keeps its rows and selection.
    if (!relata::PGEXEC(nullptr, Value(q)) || !self) return;
    Ds->ReFresh();
    long row = 1;
    // After the refresh the rows may be in a new place, so the same oid is searched for; if it is
    // not found, row 1 is selected.
    for (long r = 1; r <= Ds->RowCount(); ++r) {
        Ds->GoTo(r);
        if (Ds->Get("oid") == oid) {
            row = r;
            break;
        }
    }
    Ds->GoTo(row);
    // The table's rows count from 1, the model's from 0.
    Brw->setCurrentIndex(Brw->model()->index(int(row - 1), 0));
}

}  // namespace vido
