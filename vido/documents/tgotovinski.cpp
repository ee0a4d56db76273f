/*
 * Lets the cashier pick a buyer for a cash receipt printed as an invoice, either from the partneri
 * found by a search or by typing the buyer's data. The checkbox switches SetTrazi between the two
 * modes, enabling one group and disabling the other. A search (Trazi) refreshes Ds, and choosing a
 * row (Detalji) copies it into the five buyer fields. Print copies those fields and the slip
 * number into OutParam and closes with OK; Odustani closes with cancel.
 */
#include "vido/documents/tgotovinski.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"

namespace vido {

namespace {

// $SIFRA must equal the code, PIB or MB exactly. $NAZIV is an ilike pattern, so Trazi wraps the
// text in % to match it anywhere in the name, ignoring case.
const char* const kSearch =
    "select sifra, pib, naziv, vlasnik, adresa, mesto\r\n"
    "from partneri\r\n"
    "where sifra=$SIFRA or pib=$SIFRA or mb=$SIFRA or naziv ilike $NAZIV\r\n"
    "order by naziv;\r\n";

QLabel* Label(QWidget* parent, const char* caption, QPoint pos, QSize size) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetForeground(l, platform::CLR_DARKRED);
    platform::SetBackground(l, platform::CLR_PALEGRAY);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

QLineEdit* Field(QWidget* parent, QPoint pos, QSize size, int length) {
    auto* e = new QLineEdit(parent);
    // A length of 0 or less keeps Qt's default limit, as the slip field uses.
    if (length > 0) e->setMaxLength(length);
    platform::SetBackground(e, platform::SYSCLR_ENTRYFIELD);
    platform::SetPosAndSize(e, pos, size);
    return e;
}

}  // namespace

TGotovinski::TGotovinski(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Odabir kupca", size, std::move(pp));
    Qry->Query = kSearch;
    Qry->SetNoIVar("Sifra", rt::Value("*"));
    Qry->SetNoIVar("Naziv", rt::Value("*"));
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry));
}

QLineEdit* TGotovinski::BuyerField(QLabel*& label, const char* caption, int length, int row) {
    // Row 0 sits at 118 and each next row 26 lower, so row 4 lands at 14. The 26 step leaves 4
    // between the 22-high fields.
    const int y = 118 - row * 26;
    label = Label(GrpPodaci, caption, {8, y}, {80, 22});
    return Field(GrpPodaci, {92, y}, {276, 22}, length);
}

TGotovinski* TGotovinski::Create() {
    const int w = width();
    const int h = height();
    ChkTip = new QCheckBox(QString::fromUtf8("Odaberi kupca sa liste poznatih kupaca"), this);
    platform::SetPosAndSize(ChkTip, {8, h - 25}, {w - 16, 20});
    platform::SetBackground(ChkTip, platform::CLR_PALEGRAY);
    // White text only: the tick keeps its own colour on the white box.
    QPalette pal = ChkTip->palette();
    pal.setColor(QPalette::WindowText, platform::ColorOf(platform::CLR_WHITE, true));
    ChkTip->setPalette(pal);
    // The box is ticked before the signal is connected, so no SetTrazi runs here; OnFormLoad
    // applies the starting mode.
    ChkTip->setChecked(true);
    ChkTip->setFocusPolicy(Qt::StrongFocus);
    connect(ChkTip, &QCheckBox::toggled, this, [this](bool on) { SetTrazi(on); });

    GrpLista = new TBoxGroup(this, {8, 198}, {w - 16, 184});
    GrpLista->setTitle("Lista poznatih kupaca");
    const int listTop = 144;
    EdtTrazi = new TEditString(GrpLista, {10, listTop}, {300, 22});
    EdtTrazi->Length = 30;
    EdtTrazi->Create();
    EdtTrazi->KeyBoard = [this](int key, QWidget*) {
        // Enter (13) in the search field runs the search.
        if (key == 13) Trazi();
    };
    IcoTrazi = ToolIcon(GrpLista, 143, {316, listTop - 1});
    IcoTrazi->Activate = [this](QPoint, TIcon*) { Trazi(); };
    Brw = BuyerGrid(GrpLista, {2, 6}, {372, 132}, Ds);
    Brw->ItemSelected = [this](long) { Detalji(); };
    // The grid offers no row to choose on an empty list; Enter there chooses the blank row.
    Brw->KeyBoard = [this](int key) {
        if (key == platform::K_ENTER && Ds->Empty()) Detalji();
    };
    Brw->Create();

    GrpPodaci = new TBoxGroup(this, {8, 38}, {w - 16, 156});
    GrpPodaci->setTitle("Podaci kupca");
    EdtPib = BuyerField(LblPib, "PIB", 13, 0);
    EdtNaziv = BuyerField(LblNaziv, "Naziv", 100, 1);
    EdtVlasnik = BuyerField(LblVlasnik, "Vlasnik", 30, 2);
    EdtAdresa = BuyerField(LblAdresa, "Adresa", 40, 3);
    EdtMesto = BuyerField(LblMesto, "Mesto", 40, 4);

    LblIsecak = Label(this, "Fiskalni isečak", {8, 9}, {80, 22});
    EdtIsecak = Field(this, {92, 9}, {80, 22}, 0);
    BtnPrint = PushButton(this, "Štampa", "8.MS Sans Serif Bold", {w - 180, 8});
    BtnCancel = PushButton(this, "Odustani", "8.MS Sans Serif", {w - 92, 8});
    connect(BtnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    OnFormLoad();
    return this;
}

void TGotovinski::OnFormLoad() { SetTrazi(true); }

void TGotovinski::SetTrazi(bool fromList) {
    GrpLista->setEnabled(fromList);
    GrpPodaci->setEnabled(!fromList);
    // Focus goes to the first field of the group just enabled.
    if (fromList) EdtTrazi->setFocus(Qt::OtherFocusReason);
    else EdtPib->setFocus(Qt::OtherFocusReason);
}

void TGotovinski::Trazi() {
    const std::string text = rt::AllTrim(EdtTrazi->GetData());
    // A blank search does nothing and keeps the last list. The text "mar" sets Sifra to 'mar' and
    // Naziv to '%mar%'.
    if (text.empty()) return;
    Qry->SetNoIVar("Sifra", rt::Value(text));
    Qry->SetNoIVar("Naziv", rt::Value("%" + text + "%"));
    Ds->ReFresh();
}

void TGotovinski::Detalji() {
    // With no rows, every field is cleared rather than filled from the blank row.
    const bool rows = !Ds->Empty();
    auto set = [&](QLineEdit* field, const char* column) {
        field->setText(rows ? QString::fromStdString(Ds->Get(column).Text()) : QString());
    };
    set(EdtPib, "pib");
    set(EdtNaziv, "naziv");
    set(EdtVlasnik, "vlasnik");
    set(EdtAdresa, "adresa");
    set(EdtMesto, "mesto");
}

void TGotovinski::Print() {
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"Pib", EdtPib},       {"Naziv", EdtNaziv}, {"Vlasnik", EdtVlasnik},
        {"Adresa", EdtAdresa}, {"Mesto", EdtMesto}, {"Isecak", EdtIsecak}};
    // The texts go out as typed and untrimmed. They are read even from the disabled group, so the
    // choice made from the list comes through in list mode.
    for (const auto& [name, field] : fields)
        OutParam->SetNoIVar(name, rt::Value(field->text().toStdString()));
    SetModalResult(platform::MRESULT_OK);
}

}  // namespace vido
