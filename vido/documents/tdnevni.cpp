/*
 * Lists the stored daily reports newest first. For the report under the grid's cursor, one list
 * shows its takings by payment kind and another its ten tax-group turnovers. Ds reads every report
 * through the statement built in the constructor. Create builds the controls, and Odaberi reruns
 * whenever the grid marks a row, reading the current row of Ds.
 */
#include "vido/documents/tdnevni.h"

#include <QLabel>
#include <QListWidget>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"

namespace vido {

namespace {

// Date and time are joined and cast to a timestamp so that reports of the same day order by time.
// Descending order puts the newest first, and Create shows that report at once.
const char* const kReports =
    "select broj, datum, vreme, iznos, gotovina, cek, kartica, t0, t1, t2, t3, t4, t5, t6, t7, "
    "t8, t9\r\n"
    "from vido_report\r\n"
    "order by (datum||' '||vreme)::timestamp desc;\r\n";

constexpr const char* kAmount = "9,999,999.99";

QLabel* Caption(QWidget* parent, const char* text, QPoint pos, QSize size) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    platform::SetCompoundFont(l, "8.MS Sans Serif Bold");
    platform::SetBackground(l, platform::CLR_PALEGRAY);
    // A QLabel paints no background of its own until this is set, so the pale grey would not show.
    l->setAutoFillBackground(true);
    l->setAlignment(Qt::AlignCenter);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

QListWidget* FigureList(QWidget* parent, QPoint pos, QSize size) {
    auto* l = new QListWidget(parent);
    // A fixed-width font keeps the amounts in one column, since every label is padded to the same
    // length.
    platform::SetCompoundFont(l, "12.Courier New CE");
    platform::SetBackground(l, platform::SYSCLR_ENTRYFIELD);
    l->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

}  // namespace

std::string ReportEntry(const std::string& label, const rt::Value& amount) {
    return label + platform::Transform(amount, kAmount);
}

TDnevni::TDnevni(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Dnevni izvestaji", size, std::move(pp));
    Qry->Query = kReports;
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry));
}

TDnevni* TDnevni::Create() {
    const int top = height() - 24;  // the captions' row
    LblDi = Caption(this, "Dnevni izveštaj", {4, top}, {320, 20});
    Brw = new TDsBrowse(this, this, {4, top - 420}, {320, 420});
    Brw->DataSet = Ds;
    Brw->FntSize = 10;
    Brw->SizeCols = false;
    Brw->Footter = false;
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Brw->ColNames = rt::Value::List({"broj", "datum", "vreme", "iznos"});
    Brw->ColPictures = rt::Value::List({"9999", rt::Value(), 8, kAmount});
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->setTabKeyNavigation(false);
    // Each move of the cursor refills both lists.
    Brw->ItemMarked = [this](long) { Odaberi(); };
    Brw->Create();
    LblPlacanja = Caption(this, "Rekapitulacija plaćanja", {328, top}, {300, 20});
    LstUpl = FigureList(this, {328, top - 140}, {300, 140});
    LblTarife = Caption(this, "Rekapitulacija prometa po tarifama", {328, top - 160}, {300, 20});
    LstTar = FigureList(this, {328, top - 412}, {300, 252});
    // The newest report's figures show at once; an empty table leaves both lists empty.
    if (!Ds->Empty()) Odaberi();
    OnFormLoad();
    return this;
}

void TDnevni::Odaberi() {
    LstUpl->clear();
    const std::pair<const char*, const char*> payments[] = {
        {"Gotovina ", "gotovina"}, {"Cekovi   ", "cek"}, {"Karice   ", "kartica"}};
    for (const auto& [label, column] : payments)
        LstUpl->addItem(QString::fromStdString(ReportEntry(label, Ds->Get(column))));
    LstTar->clear();
    // Columns t0 to t9 are named by their digit, so "Tarifa 0 " pairs with t0. Each label is 9
    // characters, like the payment labels.
    for (int n = 0; n <= 9; ++n) {
        const std::string digit = std::to_string(n);
        LstTar->addItem(
            QString::fromStdString(ReportEntry("Tarifa " + digit + " ", Ds->Get("t" + digit))));
    }
}

}  // namespace vido
