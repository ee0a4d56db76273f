/*
 * Runs the user list dialog. The constructor points a query at korisnik and binds a table data set
 * to it. Create lays out the grid and a column of three icons, which run KorAdd, KorUpd and
 * KorDel. Add and correct hand TKorEdit a Mode variable (and, for a correction, the current row),
 * and only a confirmed editor leads to Reload, which refreshes the data set and moves its cursor.
 * OpenKorisnici keeps the needed order: construct, Create, center, run modal, then delete.
 */
#include "vido/master/tkorisnik.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>

#include "platform/gui/app.h"
#include "relata/dataset.h"
#include "relata/tpgtable.h"
#include "runtime/value.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/talert.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/master/tkoredit.h"

namespace vido {

namespace {

using rt::Value;

// Passwords stay in the table: the list neither shows nor hands them on.
const char* const kList =
    "select sifra::char(2) as id, ime, prezime, username, uid, jmbg, lkbr, status, oid\r\n"
    "from korisnik\r\n"
    "where sifra<>'000000' #OID\r\n"
    "order by sifra;\r\n";

}  // namespace

TKorisnik::TKorisnik(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Korisnici", pos, size, std::move(pp));
    Qry->Query = kList;
    // The data set is built from Qry after its statement is set, so the table works over kList.
    Ds = relata::TPgTable::New(nullptr, Value(Qry), "korisnik");
    if (visible) show();
}

TIcon* TKorisnik::Icon(int y, int picture, const char* tip, std::function<void()> action) {
    // Icons stand 9 pixels right of the grid's right edge, so Brw must exist and already have its
    // final width when Icon is called.
    auto* i = new TIcon(this, {Brw->geometry().right() + 9, y}, {24, 24});
    i->Caption = picture;
    platform::SetToolTipText(i, tip);
    // The icon's point and sender are dropped, since the action takes no arguments.
    i->Activate = [action](QPoint, TIcon*) { action(); };
    i->Create();
    return i;
}

// The order matters: the grid is created, then FitGrid widens it, then the icons are placed
// against its final right edge.
TKorisnik* TKorisnik::Create() {
    Brw = new TDsBrowse(this, this, {4, 5}, {384, 212});
    Brw->DataSet = Ds;
    Brw->FntSize = 12;
    Brw->SizeCols = false;
    Brw->Footter = false;
    Brw->ColNames = Value::List({"id", "ime", "prezime", "status"});
    // There is one picture per column name, and the status column gets an empty Value.
    Brw->ColPictures = Value::List({2, 15, 15, Value()});
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->Create();
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitGrid();
    IcoAdd = Icon(193, 140, "Dodaj korisnika", [this] { KorAdd(); });
    IcoUpd = Icon(165, 141, "Ispravi korisnika", [this] { KorUpd(); });
    IcoDel = Icon(137, 142, "Brisanje korisnika", [this] { KorDel(); });
    return this;
}

void TKorisnik::FitGrid() {
    // The columns were drawn for a narrower font: the grid (and the window with it) grows
    // until the last column, "Status", is not cut at its edge.
    const int need = Brw->horizontalHeader()->length() + 2 * Brw->frameWidth() +
                     Brw->verticalScrollBar()->sizeHint().width();
    // For example, a header 370 wide with a frame of 1 and a scroll bar of 17 needs 389, so a grid
    // 384 wide grows by 5. A header of 360 needs 379, grow is -5, and nothing changes.
    const int grow = need - Brw->width();
    if (grow <= 0) return;
    Brw->resize(need, Brw->height());
    // The window grows by the same amount, so the icons placed after this still fit inside it.
    resize(width() + grow, height());
}

bool TKorisnik::Edit(TKorEdit* editor) {
    // Both are watched because the modal Run can let events destroy the editor or this dialog. If
    // the editor is gone, e.data() is null and deleting null does nothing.
    QPointer<TKorEdit> e(editor);
    QPointer<TKorisnik> self(this);
    e->Create();
    const int result = e->Run();
    delete e.data();
    // A result from a dialog that no longer exists counts as not saved, so Reload never touches
    // freed members.
    return self && result == platform::MRESULT_OK;
}

void TKorisnik::Reload(long recNo, bool bottom) {
    Ds->ReFresh();
    // After an add the cursor goes to the last row. After a correction it returns to the record
    // number saved before the editor ran.
    if (bottom) Ds->GoBottom();
    else Ds->GoTo(recNo);
    // The grid shows every row anew with its cursor where the data set's is.
    Brw->HandleEvent(relata::kDataSetEvent, Value(relata::kOpReFresh), Value());
}

void TKorisnik::KorAdd() {
    auto* e = new TKorEdit(this);
    // The editor gets no row data here, only Mode "U". KorUpd passes the current row and Mode "I"
    // instead.
    e->InpParam->SetNoIVar("Mode", Value("U"));
    if (Edit(e)) Reload(0, true);
}

void TKorisnik::KorUpd() {
    if (Ds->Empty()) return;
    // The record number is taken before the editor runs so that Reload can return to it after the
    // refresh.
    const long recNo = Ds->RecNo();
    auto* e = new TKorEdit(this);
    e->InpParam->SetData(Ds->GetData());
    e->InpParam->SetNoIVar("Mode", Value("I"));
    if (Edit(e)) Reload(recNo, false);
}

void TKorisnik::KorDel() {
    if (Ds->Empty()) return;
    QPointer<TKorisnik> self(this);
    // The buttons count from 1, so 2 is "Da". Any other answer keeps the row.
    const int answer = ALERTBOX(this, "Paznja", "Obrisati Korisnika ?", {"Ne", "Da"}, 12);
    if (!self || answer != 2) return;
    Ds->Delete();
}

void OpenKorisnici(QWidget* owner) {
    // The dialog is guarded so that the final delete is harmless if it was destroyed while modal.
    QPointer<TKorisnik> dlg = new TKorisnik(owner);
    dlg->Create();
    CenterOnScreen(dlg);
    dlg->ShowModal(dlg->Brw);
    delete dlg.data();
}

}  // namespace vido
