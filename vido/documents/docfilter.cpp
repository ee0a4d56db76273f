/*
 * Builds and drives the filter strip. The New* helpers create the controls, LoadFilter sets them
 * once the screen is up, ApplyPeriod reads them into StampOd and StampDo, and FilterKey turns Esc
 * and the fiscal keys into closing or a reload. InitParams needs no control, but SamoMoji,
 * SamoDanasnji, LoadFilter and ApplyPeriod dereference the control pointers, so the matching New*
 * calls must come first. DialogKeys feeds a dialog's key presses to such a key handler through an
 * application-wide event filter.
 */
#include "vido/documents/docfilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include "platform/gui/colors.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "relata/dataset.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/shell/appsys.h"

namespace vido {

// Both branches cast sifra to char(2) so that the union's columns agree; the user '000000' is left
// out.
const char* const kCashierList =
    "select '** Svi Kasiri' as naziv, '**'::char(2) as sifra\r\n"
    "union\r\n"
    "select trim(sifra)||' '||trim(ime)||' '||trim(prezime) as naziv, sifra::char(2) as sifra\r\n"
    "from korisnik\r\n"
    "where sifra<>'000000'\r\n"
    "order by sifra;\r\n";

namespace {
// The bounds of a day, used for the starting period, for ApplyPeriod with "today only" and for the
// time pickers in LoadFilter.
constexpr const char* kDayStart = "00:00:00";
constexpr const char* kDayEnd = "23:59:59";
}  // namespace

std::string Stamp(const rt::Date& date, const std::string& time) {
    // Only the date is formatted; the time text is appended as given, so ApplyPeriod passes a
    // picker's text through unchanged.
    return date.ToIso() + " " + time;
}

std::optional<int> FiscalFilterOfKey(int key) {
    if (key == platform::K_ALT_LETTER('F')) return 1;
    if (key == platform::K_ALT_LETTER('N')) return 0;
    if (key == platform::K_ALT_LETTER('S')) return -1;
    return std::nullopt;
}

std::string OwnCashier() { return rt::AllTrim(SysUsr->Get("Sifra").ToText()); }

// The list is locked rather than cleared, so it keeps its chosen entry while the box is ticked.
void DocFilter::SamoMoji(bool check) { LstKasiri->setEnabled(!check); }

void DocFilter::SamoDanasnji(bool check) {
    for (TDatePicker* p : {EdtDatumOd, EdtVremeOd, EdtDatumDo, EdtVremeDo}) p->setEnabled(!check);
}

void DocFilter::InitParams(TQuery& qry) {
    qry.SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    qry.SetNoIVar("Objekat", SysPos->Get("Pos_Sifra"));
    // Kasir starts as the own code, so the first load is limited to the user's own documents
    // before the list is ever read.
    qry.SetNoIVar("Kasir", rt::Value(OwnCashier()));
    qry.SetNoIVar("StampOd", rt::Value(Stamp(Today(), kDayStart)));
    qry.SetNoIVar("StampDo", rt::Value(Stamp(Today(), kDayEnd)));
    // 1 is the Alt+F value, meaning fiscalised documents only.
    qry.SetNoIVar("Fp", rt::Value(1));
}

namespace {

QCheckBox* FilterCheck(QWidget* parent, const char* caption, QPoint pos, QSize size,
                       std::function<void(bool)> changed) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    platform::SetCompoundFont(c, "8.Ms Sans Serif Bold");
    platform::SetBackground(c, platform::CLR_PALEGRAY);
    c->setAutoFillBackground(true);
    // The box is ticked before the handler is connected below, so this start state locks nothing;
    // LoadFilter calls SamoMoji and SamoDanasnji itself for that.
    c->setChecked(true);
    c->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(c, pos, size);
    // With parent as the context object, the connection ends when the parent widget is destroyed.
    QObject::connect(c, &QCheckBox::toggled, parent, std::move(changed));
    return c;
}

}  // namespace

void DocFilter::NewMoji(QWidget* parent, const char* caption, QPoint pos, QSize size) {
    ChkMoji = FilterCheck(parent, caption, pos, size, [this](bool on) { SamoMoji(on); });
}

void DocFilter::NewDanasnji(QWidget* parent, QPoint pos, QSize size) {
    ChkDanasnji =
        FilterCheck(parent, "Samo danasnji dan", pos, size, [this](bool on) { SamoDanasnji(on); });
}

void DocFilter::NewKasiri(QWidget* parent, QPoint pos, QSize size) {
    LstKasiri = new TDsListBox(parent, pos, size);
    LstKasiri->SetNoIVar("Query", rt::Value(kCashierList));
    platform::SetCompoundFont(LstKasiri, "8.Courier New CE");
    platform::SetBackground(LstKasiri, platform::SYSCLR_ENTRYFIELD);
    LstKasiri->setFocusPolicy(Qt::StrongFocus);
    LstKasiri->Create();
}

TDatePicker* DocFilter::NewPicker(QWidget* parent, const char* type, QPoint pos, QSize size) {
    auto* p = new TDatePicker(parent, pos, size);
    p->Type = type;
    platform::SetCompoundFont(p, "8.Ms Sans Serif");
    p->setFocusPolicy(Qt::StrongFocus);
    p->Create();
    return p;
}

void DocFilter::NewPeriodStart(QWidget* parent, QPoint pos, QSize size, bool today) {
    // Each picker gets half the height less 2: for a size 40 high, both are 18 high, the time
    // picker at pos and the date picker 20 higher.
    const int h = size.height() / 2;
    EdtDatumOd = NewPicker(parent, "date", {pos.x(), pos.y() + h}, {size.width(), h - 2});
    EdtVremeOd = NewPicker(parent, "time", pos, {size.width(), h - 2});
    // Only the date is filled here; the time pickers get their values in LoadFilter.
    if (today) EdtDatumOd->SetData(rt::Value(Today()));
}

void DocFilter::NewPeriodEnd(QWidget* parent, QPoint pos, QSize size, bool today) {
    const int h = size.height() / 2;
    EdtDatumDo = NewPicker(parent, "date", {pos.x(), pos.y() + h}, {size.width(), h - 2});
    EdtVremeDo = NewPicker(parent, "time", pos, {size.width(), h - 2});
    if (today) EdtDatumDo->SetData(rt::Value(Today()));
}

void DocFilter::LoadFilter() {
    LstKasiri->SetData(rt::Value(OwnCashier()));
    // A user the list does not hold (the hidden one) finds nothing shown, not the first entry.
    if (LstKasiri->Item == 0) LstKasiri->setCurrentIndex(-1);
    // The period pickers start at the full day, matching InitParams' StampOd and StampDo.
    EdtVremeOd->SetData(rt::Value(kDayStart));
    EdtVremeDo->SetData(rt::Value(kDayEnd));
    // These calls lock the list and the pickers, because the boxes were ticked before their
    // handlers were connected.
    SamoMoji(true);
    SamoDanasnji(true);
}

void DocFilter::ApplyPeriod(TQuery& qry) const {
    if (ChkDanasnji->isChecked()) {
        // Today is read once, so both stamps name the same day even if the call crosses midnight.
        const rt::Date today = Today();
        qry.SetNoIVar("StampOd", rt::Value(Stamp(today, kDayStart)));
        qry.SetNoIVar("StampDo", rt::Value(Stamp(today, kDayEnd)));
        return;
    }
    // Without "today only", each stamp joins a date picker's date with its time picker's text.
    qry.SetNoIVar("StampOd",
                  rt::Value(Stamp(EdtDatumOd->GetData().AsDate(), EdtVremeOd->GetData().ToText())));
    qry.SetNoIVar("StampDo",
                  rt::Value(Stamp(EdtDatumDo->GetData().AsDate(), EdtVremeDo->GetData().ToText())));
}

bool DocFilter::FilterKey(int key, platform::Dialog& dialog, TQuery& qry,
                          const std::function<void()>& reload) {
    // Esc is checked first and is taken without touching qry.
    if (key == platform::K_ESC) {
        dialog.SetModalResult(platform::MRESULT_CANCEL);
        return true;
    }
    const std::optional<int> fp = FiscalFilterOfKey(key);
    if (!fp) return false;
    // Only Fp changes; Kasir, StampOd and StampDo stay as last applied, so edited pickers take
    // effect only when the screen applies them.
    qry.SetNoIVar("Fp", rt::Value(*fp));
    reload();
    return true;
}

void FooterTotals(relata::DataSet& ds, TDsBrowse& brw, std::initializer_list<const char*> columns) {
    for (const char* name : columns) {
        rt::Money total;
        const long col = ds.ColPos(name);
        // Rows are 1-based, and every loaded row counts whatever row is current.
        for (long r = 1; r <= ds.RowCount(); ++r) total += rt::Money::FromValue(ds.Cell(r, col));
        // Each column's total goes into the footer caption "F" of the column of the same name.
        brw.SetCaption("F", name, total.ToNumber());
    }
    // The data set is left on its first row, whatever row was current before.
    ds.GoTop();
}

TIcon* StripIcon(QWidget* parent, int resource, QPoint pos, std::function<void()> click) {
    auto* icon = new TIcon(parent, pos, {32, 32});
    icon->Caption = resource;
    icon->Create();
    icon->SetTabStop(true);
    // The position and icon arguments are dropped; click runs with none.
    icon->Activate = [click = std::move(click)](QPoint, TIcon*) { click(); };
    return icon;
}

DialogKeys::DialogKeys(QWidget* dialog, std::function<bool(int)> key)
    : QObject(dialog), dialog_(dialog), key_(std::move(key)) {
    // The filter is installed on the whole application, so a key sent to any child widget passes
    // through here before the widget sees it.
    qApp->installEventFilter(this);
}

// The filter is removed here; because the dialog is the QObject parent, this happens when the
// dialog deletes this object.
DialogKeys::~DialogKeys() { qApp->removeEventFilter(this); }

bool DialogKeys::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A key aimed at a widget outside the dialog's tree goes on untouched.
    if (w != dialog_ && !dialog_->isAncestorOf(w)) return false;
    const platform::KeyCode k = platform::KeyCodeOf(*static_cast<QKeyEvent*>(e));
    // Plain characters and keys with no code never reach key_, so typing in fields is not
    // affected; when key_ returns true, the event is swallowed.
    return k.code != 0 && !k.isChar && key_(k.code);
}

}  // namespace vido
