/*
 * Picks one of the register's documents to reverse. The list holds type S or V documents of the
 * chosen cashier and period that no T document of the register links to through lnk_dokid, newest
 * first, with the current one's lines and their footer total below. Search puts the cashier and
 * period into QryDok and refreshes, and Detalji follows with the lines. Ok copies the current
 * document's id, partner, amounts and the two option boxes into OutParam and closes with OK; Esc
 * and Odustani close with CANCEL and leave OutParam as it was.
 */
#include "vido/documents/tstorno.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/documents/docfilter.h"
#include "vido/shell/appsys.h"

namespace vido {

namespace {

// The first entry's "**" is the code the documents statement takes as every cashier; user 000000
// is left out and the rest are sorted by code.
constexpr const char* kKasiri =
    "select '** Svi Kasiri' as naziv, '**'::char(2) as sifra\r\n"
    "union\r\n"
    "select trim(sifra)||' '||trim(ime)||' '||trim(prezime) as naziv, sifra\r\n"
    "from korisnik\r\n"
    "where sifra<>'000000'\r\n"
    "order by sifra;\r\n";

// A document already reversed is left out: some T document of the same register carries its id in
// lnk_dokid, and empty links are ignored.
constexpr const char* kDokumenti =
    "select dokid, tip, broj, datum, iznos, pl_got as got, pl_cek as cek, pl_kre as kre, pl_ost "
    "as ost, partner\r\n"
    "from vido_dok\r\n"
    "where kid=$KLIJENT\r\n"
    "and objekat=$OBJEKAT\r\n"
    "and vd='255'\r\n"
    "and tip in ('S','V')\r\n"
    "and dokid not in (select lnk_dokid as dokid from vido_dok where kid=$KLIJENT and "
    "objekat=$OBJEKAT and vd='255' and tip='T' and lnk_dokid<>'')\r\n"
    "and case when $KASIR<>'**' then kasir=$KASIR else true end\r\n"
    "and (datum>=$STAMPOD::timestamp and datum<=$STAMPDO::timestamp)\r\n"
    "order by dokid desc;\r\n";

// The line's own article code is its id: a line whose article was deleted since keeps it.
constexpr const char* kStavke =
    "select s.dokstav as rbroj, s.sifra as id, a.orgsifra as sifra, a.naziv, a.jm, s.tarifa, "
    "s.stopa, s.kol, s.cena, s.iznos\r\n"
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s\r\n"
    "left outer join artikli a on a.sifra=s.sifra\r\n"
    "order by dokstav;\r\n";

// The explanation shown under the copy option.
constexpr const char* kInf1 =
    "Ako je ova opcija odabrana, sve stavke sa dokumenta koji se stornira se kopiraju u novi "
    "račun. Moguće je izvršiti potrebne izmene i odštampati novi izmenjeni račun.";
// The explanation shown under the non-fiscal document option.
constexpr const char* kInf2 =
    "Ako je ova opcija odabrana, na fiskalnom printeru se štampa nefiskalni dokument kao "
    "dokaz o izvršenom storniranju prometa.";
// The picture shared by every money column of both grids.
constexpr const char* kAmount = "999,999.99";

}  // namespace

TStorno::TStorno(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      QryDok(TQuery::New()),
      QryStv(TQuery::New()) {
    setWindowTitle("Storno dokumenta");
    // The dialog's font is appended after the caller's parameters.
    pp.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(this, pp);
    resize(size - TDlgEdt::kFrame);

    // The first statement values match what OnFormLoad sets in the controls: the own cashier and
    // the whole of today.
    const rt::Date today = Today();
    QryDok->Query = kDokumenti;
    QryDok->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    QryDok->SetNoIVar("Objekat", SysPos->Get("Pos_Sifra"));
    QryDok->SetNoIVar("Kasir", rt::Value(OwnCashier()));
    QryDok->SetNoIVar("StampOd", rt::Value(Stamp(today, "00:00:00")));
    QryDok->SetNoIVar("StampDo", rt::Value(Stamp(today, "23:59:59")));
    DsDok = relata::TPgTable::New(nullptr, rt::Value(QryDok));

    QryStv->Query = kStavke;
    QryStv->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    // Empty until Detalji puts in the current document's id.
    QryStv->SetNoIVar("DokId", rt::Value(std::string()));
    DsStv = relata::TPgTable::New(nullptr, rt::Value(QryStv));
}

// Places a control by its top edge, as the form is drawn; the platform counts from below.
static void Place(QWidget* w, int x, int top, int width, int height) {
    // y = parent height - top - height; in a 400-high parent, a 22-high control with its top at 10
    // gets y 368.
    platform::SetPosAndSize(w, {x, platform::ParentHeight(w) - top - height}, {width, height});
}

static QCheckBox* CheckBox(QWidget* parent, const char* caption, int x, int top, int width) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    Place(c, x, top, width, 20);
    // Every check box made here starts ticked.
    c->setChecked(true);
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

static TDatePicker* Picker(QWidget* parent, const char* type, int x, int width) {
    auto* p = new TDatePicker(parent);
    // All four pickers sit on the filter row, 10 from the top.
    Place(p, x, 10, width, 22);
    p->Type = type;
    p->Create();
    return p;
}

void TStorno::CreateFilters() {
    ChkMoji = CheckBox(this, "Samo moji racuni", 8, 11, 118);
    // Ticking "Samo moji racuni" locks the cashier list, which Search then ignores.
    connect(ChkMoji, &QCheckBox::clicked, this, [this](bool on) { SamoMoji(on); });
    LstKasiri = new TDsListBox(this);
    // Wide enough for a code and a name of 14 letters in the fixed-pitch font.
    Place(LstKasiri, 128, 10, 146, 22);
    platform::SetCompoundFont(LstKasiri, "8.Courier New CE");
    LstKasiri->SetNoIVar("Query", rt::Value(kKasiri));
    ChkDanasnji = CheckBox(this, "Samo danasnji dan", 278, 11, 126);
    // Ticking "Samo danasnji dan" locks all four pickers, which Search then ignores.
    connect(ChkDanasnji, &QCheckBox::clicked, this, [this](bool on) { SamoDanasnji(on); });
    EdtDatumOd = Picker(this, "date", 406, 92);
    EdtVremeOd = Picker(this, "time", 500, 76);
    EdtDatumDo = Picker(this, "date", 580, 92);
    EdtVremeDo = Picker(this, "time", 674, 76);
    IcoSearch = new TIcon(this);
    // The search icon closes the filter row on the right.
    Place(IcoSearch, 752, 5, 32, 32);
    IcoSearch->Caption = 143;
    IcoSearch->Create();
    IcoSearch->Activate = [this](QPoint, TIcon*) { Search(); };
}

void TStorno::CreateGrids() {
    const int w = width();
    // The documents grid's top edge lies 44 from the dialog's top and its bottom at 244; the lines
    // grid starts at 252, so 8 pixels separate them. The lines grid ends at x 568, leaving the
    // options their column from 576.
    BrwDok = new TDsBrowse(this, this, {8, height() - 44 - 200}, {w - 16, 200});
    BrwDok->DataSet = DsDok;
    BrwDok->ColNames =
        rt::Value::List({"tip", "broj", "datum", "iznos", "got", "cek", "kre", "ost"});
    BrwDok->ColPictures = rt::Value::List({1, 6, 19, kAmount, kAmount, kAmount, kAmount, kAmount});
    BrwDok->ColorSchema = "RED";
    BrwDok->FntSize = 11;
    BrwDok->SizeCols = false;
    BrwDok->Footter = false;
    BrwDok->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BrwDok->setFocusPolicy(Qt::StrongFocus);
    // Each move to another document reloads its lines.
    BrwDok->ItemMarked = [this](long) { Detalji(); };
    BrwDok->Create();

    BrwStv = new TDsBrowse(this, this, {8, 8}, {560, height() - 252 - 8});
    BrwStv->DataSet = DsStv;
    BrwStv->ColNames = rt::Value::List({"rbroj", "sifra", "naziv", "kol", "cena", "iznos"});
    BrwStv->ColPictures = rt::Value::List({"999", 6, 30, "999.999", kAmount, kAmount});
    BrwStv->ColorSchema = "BLUE";
    BrwStv->FntSize = 8;
    BrwStv->SizeCols = false;
    BrwStv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BrwStv->setFocusPolicy(Qt::StrongFocus);
    BrwStv->Create();
}

static QLabel* Explanation(QWidget* parent, const char* text, int top, int height) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    Place(l, 576, top, 208, height);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

static QPushButton* Button(QWidget* parent, const char* caption, const char* font, int x) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    platform::SetCompoundFont(b, font);
    // Without auto-default, Enter does not press either button.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    // A top of parent height - 34 and a height of 26 put the buttons 8 pixels above the bottom
    // edge.
    Place(b, x, parent->height() - 34, 88, 26);
    return b;
}

void TStorno::CreateOptions() {
    ChkCopy = CheckBox(this, "Kopiraj stavke u racun", 576, 252, 208);
    Inf1 = Explanation(this, kInf1, 274, 72);
    ChkNfDok = CheckBox(this, "Napravi nefiskalni dokument", 576, 352, 208);
    Inf2 = Explanation(this, kInf2, 374, 60);
    BtnOk = Button(this, "Ok", "8.Arial Bold", 600);
    BtnCancel = Button(this, "Odustani", "8.Arial", 696);
    // Odaberi closes only when lines are shown.
    connect(BtnOk, &QPushButton::clicked, this, [this] { Odaberi(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
}

TStorno* TStorno::Create() {
    // Built in tab order: filters, grids, options. OnFormLoad reads controls from all three.
    CreateFilters();
    CreateGrids();
    CreateOptions();
    OnFormLoad();
    return this;
}

void TStorno::OnFormLoad() {
    const std::string own = OwnCashier();
    // This finds the entry only when its stored code equals the own code exactly; otherwise Item
    // stays 0 and the loop below searches.
    LstKasiri->SetData(rt::Value(own));
    // Codes are stored blank-padded: the own entry is the one equal without the padding.
    for (std::size_t i = 1; LstKasiri->Item == 0 && i <= LstKasiri->Data.Size(); ++i) {
        // Data rows and columns count from 1; column 2 holds the code.
        const rt::Value key = LstKasiri->Data[i][2];
        // SetData with the stored, padded code selects that entry, and Item turning nonzero ends
        // the loop.
        if (rt::RTrim(key.ToText()) == own) LstKasiri->SetData(key, false);
    }
    const rt::Date today = Today();
    EdtDatumOd->SetData(rt::Value(today));
    EdtDatumDo->SetData(rt::Value(today));
    EdtVremeOd->SetData(rt::Value("00:00:00"));
    EdtVremeDo->SetData(rt::Value("23:59:59"));
    // The boxes were ticked before any signal was connected, so their effect is applied by hand:
    // the list and the pickers start locked.
    SamoMoji(true);
    SamoDanasnji(true);
    Search();
}

void TStorno::SamoMoji(bool on) { LstKasiri->setEnabled(!on); }

void TStorno::SamoDanasnji(bool on) {
    for (TDatePicker* p : {EdtDatumOd, EdtVremeOd, EdtDatumDo, EdtVremeDo}) p->setEnabled(!on);
}

void TStorno::Search() {
    // Without "Samo moji racuni" this takes the first two characters of the shown entry, so "**
    // Svi Kasiri" gives "**", which means every cashier.
    const std::string kasir = ChkMoji->isChecked()
                                  ? OwnCashier()
                                  : rt::Left(LstKasiri->lineEdit()->text().toStdString(), 2);
    QryDok->SetNoIVar("Kasir", rt::Value(kasir));
    // "Samo danasnji dan" takes the whole of today, whatever the pickers show.
    if (ChkDanasnji->isChecked()) {
        const rt::Date today = Today();
        QryDok->SetNoIVar("StampOd", rt::Value(Stamp(today, "00:00:00")));
        QryDok->SetNoIVar("StampDo", rt::Value(Stamp(today, "23:59:59")));
    } else {
        QryDok->SetNoIVar("StampOd", rt::Value(Stamp(EdtDatumOd->GetData().AsDate(),
                                                     EdtVremeOd->GetData().ToText())));
        QryDok->SetNoIVar("StampDo", rt::Value(Stamp(EdtDatumDo->GetData().AsDate(),
                                                     EdtVremeDo->GetData().ToText())));
    }
    DsDok->ReFresh();
    Detalji();
}

void TStorno::Detalji() {
    // The id is empty when no document is listed; otherwise it is the current document's.
    QryStv->SetNoIVar("DokId", DsDok->Empty() ? rt::Value(std::string()) : DsDok->Get("dokid"));
    DsStv->ReFresh();
    rt::Money sum;
    // Sums every line's iznos, then goes back to the first line so the grid opens at the top.
    for (DsStv->GoTop(); !DsStv->Empty() && !DsStv->Eof(); DsStv->Skip())
        sum += rt::Money::FromValue(DsStv->Get("iznos"));
    DsStv->GoTop();
    BrwStv->SetCaption("F", "iznos", rt::Value(sum.ToNumber()));
}

void TStorno::Odaberi() {
    // With no lines shown, which includes having no document, the dialog stays open and OutParam
    // is untouched.
    if (DsStv->Empty()) return;
    OutParam->SetNoIVar("DokId", DsDok->Get("dokid"));
    OutParam->SetNoIVar("Partner", DsDok->Get("partner"));
    OutParam->SetNoIVar("Izn", DsDok->Get("iznos"));
    OutParam->SetNoIVar("Got", DsDok->Get("got"));
    OutParam->SetNoIVar("Cek", DsDok->Get("cek"));
    OutParam->SetNoIVar("Kre", DsDok->Get("kre"));
    OutParam->SetNoIVar("Ost", DsDok->Get("ost"));
    // The two option boxes go out as flags beside the document's values.
    OutParam->SetNoIVar("NfCopy", rt::Value(ChkCopy->isChecked()));
    OutParam->SetNoIVar("NfDok", rt::Value(ChkNfDok->isChecked()));
    SetModalResult(platform::MRESULT_OK);
}

void TStorno::keyPressEvent(QKeyEvent* e) {
    // Esc closes with CANCEL here; every other key goes on to the base dialog.
    if (e->key() == Qt::Key_Escape) {
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

}  // namespace vido
