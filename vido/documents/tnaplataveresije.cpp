/*
 * Collects payment for a buyer's unpaid credit lines. The buyer is found on the left, the year,
 * client and object are picked at the top, and the buyer's lines are marked in the middle grid.
 * Odaberi reads the pickers and the chosen buyer into QryLista, refreshes the lines and totals
 * them into uku_. KeyProcessLista changes the marks and recomputes izd_ from them, then ShowTotals
 * and ShowHolder redraw. ListFor must run before the lines refresh, so that Godina and DsLista's
 * table name the same year. Naplati checks the data, runs POVRACAJ and writes OutParam.
 */
#include "vido/documents/tnaplataveresije.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/textfit.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/yearquery.h"
#include "vido/documents/buyerparts.h"
#include "vido/shell/creditholds.h"
#include "vido/shell/povracaj.h"

namespace vido {

namespace {

// This is the same buyer search as in the cash-receipt dialog: $SIFRA matches the code, PIB or MB
// exactly, and $NAZIV is a case-blind ilike pattern.
constexpr const char* kKupciSql =
    "select sifra, pib, naziv, vlasnik, adresa, mesto\r\n"
    "from partneri\r\n"
    "where sifra=$SIFRA or pib=$SIFRA or mb=$SIFRA or naziv ilike $NAZIV\r\n"
    "order by naziv;\r\n";

// Gives one row per schema whose name starts with 'posl', newest name first. The four characters
// after the prefix are the code, so a schema poslABCD gives sifra ABCD and naziv G-ABCD.
constexpr const char* kGodineSql =
    "select 'G-'||substr(nspname,5)::char(4) as naziv, substr(nspname,5)::char(4) as sifra\r\n"
    "from pg_namespace\r\n"
    "where substr(nspname,1,4)='posl'\r\n"
    "order by nspname desc;\r\n";

// Lists each client that has documents of kind '255' in the year's schema, once each because of
// the distinct.
constexpr const char* kKlijentiSql =
    "select 'K-'||kid as naziv, kid as sifra\r\n"
    "from (select distinct kid from posl@GODINA.vido_dok\twhere vd='255') k\r\n"
    "order by kid;\r\n";

constexpr const char* kObjektiSql =
    "select 'O-'||objekat as naziv, objekat as sifra\r\n"
    "from (select distinct objekat from posl@GODINA.vido_dok\twhere kid=$KLIJENT and vd='255') "
    "k\r\n"
    "order by objekat;\r\n";

// Has the naziv and sifra columns but no rows. Each year-dependent picker gets it as its
// YearQuery's other statement.
constexpr const char* kNoEntriesSql =
    "select ''::text as naziv, ''::text as sifra where false;\r\n";

// "select *": the inner rows already carry their real oid column. A line that a collection
// of any register holds (creditholds.h) is listed with who holds it and since when (drzi),
// and cannot be marked; the earliest hold of the line names it.
constexpr const char* kListaSql =
    "select right(s.dokid,6) as broj, s.dokstav as rbroj, d.datum, a.sifra as id, a.orgsifra as "
    "sifra, a.naziv, a.jm, s.tarifa, s.stopa, s.kol, s.cena, s.iznos, false as stt, s.oid,\r\n"
    "coalesce('kasa '||left(h.dokid,3)||', racun '||left(h.dokid,3)||'-'||substr(h.dokid,4,3)||"
    "'-'||substr(h.dokid,7,6)||', od '||to_char(h.od,'DD.MM.YYYY HH24:MI'),'') as drzi\r\n"
    "from (select * from posl@GODINA.vido_stav v where kid=$KLIJENT and "
    "left(dokid,6)=($OBJEKAT||'255') and stt_ver=true #OID) s\r\n"
    "left outer join posl@GODINA.vido_dok d on d.kid=s.kid and d.dokid=s.dokid\r\n"
    "left outer join artikli a on a.sifra=s.sifra\r\n"
    "left outer join (select distinct on (stav_oid) stav_oid, dokid, od from (@HOLDS) x\r\n"
    "where godina=$GODINA order by stav_oid, od, dokid) h on h.stav_oid=s.oid\r\n"
    "where d.partner=$SIFRA\r\n"
    "order by s.dokid, s.dokstav;\r\n";

// Has the line statement's columns and types but no rows. It is given to YearQuery::New for the
// line list.
constexpr const char* kNoLinesSql =
    "select ''::text as broj, 0 as rbroj, null::timestamp as datum, ''::text as id, ''::text as "
    "sifra, ''::text as naziv, ''::text as jm, 0 as tarifa, 0::numeric(5,2) as stopa, "
    "0::numeric(12,3) as kol, 0::numeric(12,2) as cena, 0::numeric(14,2) as iznos, false as stt, "
    "0::oid as oid, ''::text as drzi where false;\r\n";

constexpr const char* kTotalPicture = "999,999,999.99";
constexpr const char* kGroupFont = "8.MS Sans Serif Bold";
constexpr const char* kFont = "8.MS Sans Serif";

// Places a control by its top-left corner in its parent's drawing area.
template <class W>
W* Placed(W* w, int x, int top, int width, int height) {
    // Platform y counts from the parent's bottom edge, so top is turned around: in a 104-high
    // group, a 20-high control at top 20 goes to y 64.
    platform::SetPosAndSize(w, {x, platform::ParentHeight(w) - top - height}, {width, height});
    return w;
}

QGroupBox* Group(QWidget* parent, const char* caption, QRect r) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), parent);
    platform::SetCompoundFont(g, kGroupFont);
    return Placed(g, r.x(), r.y(), r.width(), r.height());
}

QLabel* Label(QWidget* parent, const char* text, QRect r, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    platform::SetCompoundFont(l, kFont);
    l->setAlignment(align | Qt::AlignVCenter);
    return Placed(l, r.x(), r.y(), r.width(), r.height());
}

template <class B>
B* Choice(QWidget* parent, const char* caption, QRect r) {
    auto* b = new B(QString::fromUtf8(caption), parent);
    platform::SetCompoundFont(b, kFont);
    b->setFocusPolicy(Qt::StrongFocus);
    return Placed(b, r.x(), r.y(), r.width(), r.height());
}

TEditNumber* Amount(QWidget* parent, int top) {
    auto* e = new TEditNumber(parent, {}, {});
    // Amount fields are 22 high against the 20-high labels, so top 19 beside a label at 20 centres
    // them.
    Placed(e, 62, top, 72, 22);  // beside its label, as the info figures stand
    e->Create();
    return e;
}

std::string YearText(const rt::Value& v) {
    // Text is trimmed and a number is turned to text first; anything else gives an empty string.
    if (v.IsText()) return rt::AllTrim(v.Text());
    if (v.IsNumber()) return rt::AllTrim(v.ToText());
    return {};
}

std::string Shown(rt::Money m) {
    // The value is trimmed so the right-aligned figures carry no picture padding.
    return rt::AllTrim(platform::TransformNumber(m.ToDouble(), kTotalPicture));
}

}  // namespace

TNaplataVeresije::TNaplataVeresije(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), QryKupci(TQuery::New()) {
    SetDialogLook(this, "Naplata veresije", size, std::move(pp));
    QryKupci->Query = kKupciSql;
    QryKupci->SetNoIVar("Sifra", rt::Value("*"));
    QryKupci->SetNoIVar("Naziv", rt::Value("*"));
    DsKupci = relata::TPgTable::New(nullptr, rt::Value(QryKupci));

    QryLista = YearQuery::New(kNoLinesSql);
    QryLista->Query = kListaSql;
    // DsLista does not exist yet, so ListFor only sets listYear_ and Godina. The table name below
    // is taken from listYear_.
    ListFor(YearText(SysApp->Get("Godina")));
    QryLista->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    QryLista->SetNoIVar("Objekat", SysPos->Get("Pos_Sifra"));
    QryLista->SetNoIVar("Sifra", rt::Value("*"));
    // The value is tagged as SQL text because the statement uses it as the subquery at @HOLDS.
    QryLista->SetNoIVar("Holds", rt::Value::Tagged(StandingHoldsSql(), rt::TextTag::Sql));
    // The lines are edited in the year they are listed from (ListFor follows the choice).
    DsLista =
        relata::TPgTable::New(nullptr, rt::Value(QryLista),
                              listYear_.empty() ? "vido_stav" : "posl" + listYear_ + ".vido_stav");
}

void TNaplataVeresije::ListFor(const std::string& year) {
    // A year that IsYear rejects clears listYear_, yet Godina still gets the raw text. DsLista
    // then keeps whatever table it had.
    listYear_ = YearQuery::IsYear(year) ? year : "";
    QryLista->SetNoIVar("Godina", rt::Value(listYear_.empty() ? year : listYear_));
    if (DsLista && !listYear_.empty()) DsLista->Table = "posl" + listYear_ + ".vido_stav";
}

TNaplataVeresije* TNaplataVeresije::Create() {
    CreateLeft();
    CreateTop();
    CreateLines();
    CreateBottom();
    OnFormLoad();
    return this;
}

void TNaplataVeresije::CreateLeft() {
    const int h = height();
    GrpTrazi = Group(this, "Pretraga", {4, 2, 236, 48});
    EdtTrazi = Placed(new TEditString(GrpTrazi), 8, 18, 190, 22);
    EdtTrazi->Length = 30;
    EdtTrazi->Create();
    EdtTrazi->KeyBoard = [this](int key, QWidget*) {
        if (key == 13) Trazi();
    };
    IcoTrazi = ToolIcon(GrpTrazi, 143, {});
    Placed(IcoTrazi, 204, 17, 24, 24);
    IcoTrazi->Activate = [this](QPoint, TIcon*) { Trazi(); };

    GrpKupci = Group(this, "Lista kupaca", {4, 52, 236, h - 54});
    BrwKupci = BuyerGrid(GrpKupci, {}, {}, DsKupci);
    // The grid is 22 shorter than its group: 16 above it and 6 below.
    Placed(BrwKupci, 6, 16, 224, h - 76);
    BrwKupci->Footter = false;
    // Choosing a buyer reloads that buyer's lines.
    BrwKupci->ItemSelected = [this](long) { Odaberi(); };
    // The grid offers no row to choose while it is empty: Enter there clears the choice.
    BrwKupci->KeyBoard = [this](int key) {
        if (key == 13 && DsKupci->Empty()) Odaberi();
    };
    BrwKupci->Create();
}

void TNaplataVeresije::CreateTop() {
    GrpOdabran = Group(this, "Odabrani kupac", {244, 2, 236, 48});
    // Code, name, address and town of a buyer are longer than a line: the label breaks them
    // into lines under the caption, and Odaberi makes its font smaller as the text needs.
    LblOdabran = Label(GrpOdabran, "", {8, 16, 220, 30});
    LblOdabran->setTextFormat(Qt::PlainText);
    LblOdabran->setWordWrap(true);

    GrpParam = Group(this, "Parametri", {484, 2, 244, 48});
    const std::string year = YearText(SysApp->Get("Godina"));
    auto list = [this](const char* sql, int x) {
        auto* l = new TDsListBox(GrpParam);
        Placed(l, x, 18, 74, 22);
        platform::SetCompoundFont(l, kFont);
        l->Qry->Query = sql;
        return l;
    };
    LstGod = list(kGodineSql, 8);
    LstKli = list(kKlijentiSql, 86);
    LstObj = list(kObjektiSql, 164);
    // The client and object lists depend on the year's schema. Each gets a YearQuery that carries
    // its statement, with the empty one as the other. The year list reads pg_namespace and keeps
    // its plain query.
    for (TDsListBox* l : {LstKli, LstObj}) {
        auto q = YearQuery::New(kNoEntriesSql);
        q->Query = l->Qry->Query;
        l->Qry = q;
        l->SetNoIVar("Godina", rt::Value(year));
    }
    // $KLIJENT of the object list starts as the register's own client.
    LstObj->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    // The client list reloads first, so the object list reads the client it now shows. Changing a
    // picker does not reload the lines; Odaberi reads the pickers when a buyer is chosen.
    LstGod->ItemSelected = [this](QComboBox*) {
        const rt::Value chosen = rt::Value(YearText(LstGod->GetData()));
        LstKli->SetNoIVar("Godina", chosen);
        LstKli->SetData();
        LstObj->SetNoIVar("Godina", chosen);
        LstObj->SetNoIVar("Klijent", LstKli->GetData());
        LstObj->SetData();
    };
    LstKli->ItemSelected = [this](QComboBox*) {
        LstObj->SetNoIVar("Klijent", LstKli->GetData());
        LstObj->SetData();
    };
}

void TNaplataVeresije::CreateLines() {
    const int h = height();
    // The group ends at h - 112, 4 above the bottom boxes that start at h - 108.
    GrpLista = Group(this, "Lista nenaplaćenih stavki", {244, 52, 484, h - 164});
    BrwLista = new TDsBrowse(GrpLista, GrpLista);
    // The grid ends at h - 190. The holder label below it runs from h - 188 to h - 170, inside the
    // group's h - 164.
    Placed(BrwLista, 6, 16, 472, h - 206);
    // Who holds the line under the cursor, whole: beside the kept columns the grid shows
    // only the start of it.
    LblDrzi = Label(GrpLista, "", {6, h - 188, 472, 18});
    LblDrzi->setTextFormat(Qt::PlainText);
    BrwLista->DataSet = DsLista;
    BrwLista->ColorSchema = "GRAY";
    BrwLista->FntSize = 10;
    // Who holds a line comes next to the frozen columns, as wide as its texts (FitColumns).
    BrwLista->ColNames = rt::Value::List(
        {"stt", "datum", "iznos", "drzi", "broj", "rbroj", "sifra", "naziv", "jm", "kol", "cena"});
    // There is one picture per column, in ColNames order; the mark and drzi have none.
    BrwLista->ColPictures = rt::Value::List({rt::Value(), 19, "9,999,999.99", rt::Value(), 6,
                                             "99999", 6, 30, 3, "999.999", "99,999.99"});
    BrwLista->Footter = false;
    BrwLista->setFocusPolicy(Qt::StrongFocus);
    BrwLista->setTabKeyNavigation(false);  // Tab leaves the grid; Ctrl+I inverts the marks
    // Every key of the grid goes to KeyProcessLista, which marks lines and recounts izd_.
    BrwLista->KeyBoard = [this](int key) { KeyProcessLista(key); };
    BrwLista->ItemMarked = [this](long) { ShowHolder(); };
    BrwLista->Create();
}

void TNaplataVeresije::CreateBottom() {
    // The 104-high boxes start 108 below the top, so their lower edges stand 4 above the dialog's.
    const int top = height() - 108;
    GrpInfo = Group(this, "Info", {244, top, 140, 104});
    const Qt::Alignment right = Qt::AlignRight;
    LblUku = Label(GrpInfo, "Ukupno:", {4, 20, 58, 20}, right);
    InfUku = Label(GrpInfo, "0.00", {62, 20, 72, 20}, right);
    LblIzd = Label(GrpInfo, "Izdvojeno:", {4, 46, 58, 20}, right);
    InfIzd = Label(GrpInfo, "0.00", {62, 46, 72, 20}, right);
    LblOst = Label(GrpInfo, "Ostatak:", {4, 72, 58, 20}, right);
    InfOst = Label(GrpInfo, "0.00", {62, 72, 72, 20}, right);

    GrpTip = Group(this, "Tip", {388, top, 88, 104});
    RbStandard = Choice<QRadioButton>(GrpTip, "Standard", {8, 20, 80, 20});
    RbVirman = Choice<QRadioButton>(GrpTip, "Virman", {8, 44, 80, 20});
    ChkFp = Choice<QCheckBox>(GrpTip, "Fiskalni", {8, 74, 80, 20});
    RbStandard->setChecked(true);
    // Standard starts checked, so the payment boxes start enabled. The radio buttons share GrpTip
    // and exclude each other, so choosing Virman unticks Standard, and the toggled signal disables
    // the payment group.
    ChkFp->setChecked(true);

    GrpNaplata = Group(this, "Naplata", {480, top, 140, 104});
    LblGot = Label(GrpNaplata, "Gotovina:", {4, 20, 56, 20});
    EdtGot = Amount(GrpNaplata, 19);
    LblCek = Label(GrpNaplata, "Ček:", {4, 46, 56, 20});
    EdtCek = Amount(GrpNaplata, 45);
    LblKre = Label(GrpNaplata, "Kartica:", {4, 72, 56, 20});
    EdtKre = Amount(GrpNaplata, 71);
    connect(RbStandard, &QRadioButton::toggled, this,
            [this](bool on) { GrpNaplata->setEnabled(on); });

    ChkStampa = Choice<QCheckBox>(this, "Štampaj račun", {626, top + 4, 104, 20});
    LblIsecak = Label(this, "FI:", {626, top + 36, 22, 22});
    EdtIsecak = Placed(new TEditString(this), 650, top + 36, 78, 22);
    EdtIsecak->Length = 8;
    EdtIsecak->Picture = "@N";
    EdtIsecak->Create();
    BtnNaplata = PushButton(this, "Naplati", kGroupFont, {});
    Placed(BtnNaplata, 626, top + 72, 102, 28);
    connect(BtnNaplata, &QPushButton::clicked, this, [this] { Naplati(); });
}

void TNaplataVeresije::OnFormLoad() {
    // The pickers start on the application's year and on the register's own client and object.
    LstGod->SetData(rt::Value(YearText(SysApp->Get("Godina"))));
    LstKli->SetData(SysPos->Get("Kli_Sifra"));
    LstObj->SetData(SysPos->Get("Pos_Sifra"));
    // A register with no documents of its own starts on the first register listed: the list
    // shows what the lines are read for.
    if (LstObj->GetData().IsNil()) LstObj->SetData(rt::Value(), false);
    BrwLista->SetLeftFrozen({1, 2, 3});  // the mark, the date and the amount
}

void TNaplataVeresije::Trazi() {
    // A blank search does nothing and keeps the last list.
    const std::string text = rt::AllTrim(EdtTrazi->text().toStdString());
    if (text.empty()) return;
    QryKupci->SetNoIVar("Sifra", rt::Value(text));
    QryKupci->SetNoIVar("Naziv", rt::Value("%" + text + "%"));
    DsKupci->ReFresh();
}

void TNaplataVeresije::Odaberi() {
    // ListFor runs before the refresh so the year's table and Godina agree. The client and object
    // are taken from the pickers as they stand now.
    ListFor(YearText(LstGod->GetData()));
    QryLista->SetNoIVar("Klijent", LstKli->GetData());
    QryLista->SetNoIVar("Objekat", LstObj->GetData());
    uku_ = rt::Money();
    if (!DsKupci->Empty()) {
        const rt::Value sifra = DsKupci->Get("sifra");
        odabran_ = sifra.ToText();
        // The label shows the code, then name, address and town joined by commas: code 12 with A,
        // B and C shows "12 A, B, C".
        std::string shown = odabran_ + " ";
        const char* sep = "";
        for (const char* name : {"naziv", "adresa", "mesto"}) {
            shown += sep + rt::AllTrim(DsKupci->Get(name).ToText());
            sep = ", ";
        }
        LblOdabran->setText(QString::fromStdString(shown));
        // Each choice starts again from the full font before FitWrappedFont fits it, so a shorter
        // text is not left at the size of a longer one.
        platform::SetCompoundFont(LblOdabran, kFont);
        FitWrappedFont(LblOdabran);
        QryLista->SetNoIVar("Sifra", sifra);
        DsLista->ReFresh();
        // uku_ adds every line's amount, held lines included.
        for (long r = 1; r <= DsLista->RowCount(); ++r)
            uku_ += rt::Money::FromValue(DsLista->Cell(r, DsLista->ColPos("iznos")));
        DsLista->GoTop();
        // The holder column is widened to the texts of this buyer's lines.
        BrwLista->FitColumns({"drzi"});
    } else {
        odabran_.clear();
        LblOdabran->clear();
        // With no buyer, the lines are reread with Sifra '*' and uku_ stays zero.
        QryLista->SetNoIVar("Sifra", rt::Value("*"));
        DsLista->ReFresh();
    }
    // Fresh lines come back unmarked (false as stt), so izd_ starts from zero.
    izd_ = rt::Money();
    ShowTotals();
    ShowHolder();
}

void TNaplataVeresije::KeyProcessLista(int key) {
    const long row = DsLista->RecNo();
    // n is 0 on an empty list, so no loop touches the blank row.
    const long n = DsLista->Empty() ? 0 : DsLista->RowCount();
    const long mark = DsLista->ColPos("stt"), amount = DsLista->ColPos("iznos");
    // A line another receipt holds keeps its mark off.
    auto set = [&](long r, auto change) {
        // Every key, single or bulk, skips a held line.
        if (Held(r)) return;
        // The cursor moves to r first, because SetNoIVar writes the field of the current row.
        DsLista->GoTo(r);
        DsLista->SetNoIVar("stt", rt::Value(change(DsLista->Cell(r, mark).Bool())));
    };
    if (n > 0) {
        // Space (32) and Enter (13) flip the line under the cursor. 1, 4 and 9 (Ctrl+A, Ctrl+D,
        // Ctrl+I) mark all lines, clear all and invert all.
        if (key == 32 || key == 13) set(row, [](bool on) { return !on; });
        for (long r = 1; r <= n && (key == 1 || key == 4 || key == 9); ++r) {
            if (key == 1) set(r, [](bool) { return true; });
            if (key == 4) set(r, [](bool) { return false; });
            if (key == 9) set(r, [](bool on) { return !on; });
        }
    }
    // izd_ is summed again from the marks after every key, whether or not a mark changed: marked
    // lines of 10.00 and 5.50 give 15.50.
    izd_ = rt::Money();
    for (long r = 1; r <= n; ++r)
        if (DsLista->Cell(r, mark).Bool()) izd_ += rt::Money::FromValue(DsLista->Cell(r, amount));
    // The bulk keys leave the cursor on the last line; this puts it back where it was.
    DsLista->GoTo(row);
    BrwLista->RefreshAll();
    ShowTotals();
    ShowHolder();
}

bool TNaplataVeresije::Held(long row) const {
    const rt::Value& v = DsLista->Cell(row, DsLista->ColPos("drzi"));
    // coalesce gives '' for a free line, so only non-blank text counts as held, and a value that
    // is not text counts as free.
    return v.IsText() && !rt::AllTrim(v.Text()).empty();
}

void TNaplataVeresije::ShowHolder() {
    const long row = DsLista->RecNo();
    // On an empty list the label is cleared rather than filled from the blank row.
    const bool held = !DsLista->Empty() && Held(row);
    LblDrzi->setText(held ? QString::fromStdString(
                                "Drzi je " +
                                rt::AllTrim(DsLista->Cell(row, DsLista->ColPos("drzi")).Text()) +
                                ".")
                          : QString());
}

void TNaplataVeresije::ShowTotals() {
    InfUku->setText(QString::fromStdString(Shown(uku_)));
    InfIzd->setText(QString::fromStdString(Shown(izd_)));
    InfOst->setText(QString::fromStdString(Shown(Ostatak())));
}

void TNaplataVeresije::Naplati() {
    const long long coupon = CouponNumber(EdtIsecak->GetData());
    // The coupon is read before the checks. An empty list, no chosen buyer or nothing marked (izd_
    // zero or less) stops here with a message.
    if (DsLista->Empty() || odabran_.empty() || izd_ <= rt::Money()) {
        rt::MsgBox("Nepotpuni podaci za izdavanje racuna.", "Paznja");
        return;
    }
    TType pay;
    pay.SetNoIVar("Izn", izd_.ToNumber());
    const bool standard = RbStandard->isChecked();
    const rt::Number zero(0);
    // Standard passes the three typed amounts. Virman passes zeros and puts the whole marked total
    // in Rac: with 150.00 marked, Got, Cek and Kre are 0 and Rac is 150.00.
    pay.SetNoIVar("Got", standard ? EdtGot->GetData() : zero);
    pay.SetNoIVar("Cek", standard ? EdtCek->GetData() : zero);
    pay.SetNoIVar("Kre", standard ? EdtKre->GetData() : zero);
    pay.SetNoIVar("Rac", standard ? zero : izd_.ToNumber());
    // If POVRACAJ returns false, the dialog stays open and nothing is written.
    if (!POVRACAJ(pay)) return;
    // A Virman needs a slip number above zero.
    if (!standard && coupon <= 0) {
        rt::MsgBox("Broj fiskalnog isecka je obavezan !", "Paznja");
        return;
    }
    OutParam->SetNoIVar("Tip", rt::Value(standard ? "S" : "V"));
    for (const char* name : {"Izn", "Got", "Cek", "Kre"}) OutParam->SetNoIVar(name, pay.Get(name));
    // Ost carries Rac, and Upl is taken from pay after POVRACAJ has run.
    OutParam->SetNoIVar("Ost", pay.Get("Rac"));
    OutParam->SetNoIVar("Upl", pay.Get("Upl"));
    OutParam->SetNoIVar("Partner", rt::Value(odabran_));
    OutParam->SetNoIVar("Isecak", rt::Value(coupon));
    OutParam->SetNoIVar("Stampa", rt::Value(ChkStampa->isChecked()));
    OutParam->SetNoIVar("Fp", rt::Value(ChkFp->isChecked()));
    SetModalResult(platform::MRESULT_OK);
}

}  // namespace vido
