// The seven groups of the settings dialog and the controls in them, in the order the focus
// moves through them.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "runtime/text.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/tpostavka.h"

namespace vido {

namespace {

// Rows of moduli with tip 'FP', ordered by sifra. Besides naziv and klasa, the query also selects
// the communication columns. DsList hands it to the list as its "Query" variable.
const char* const kFpModelsSql =
    "select naziv, klasa, \"CommType\", \"CommSpeed\", \"CommPort\", \"CommIp\", \"CommFile\"\r\n"
    "from moduli where tip='FP'\r\n"
    "order by sifra;\r\n";
// Same source as the fiscal models, but only rows with tip 'NF' and only naziv and klasa.
const char* const kNfModelsSql = "select naziv, klasa from moduli where tip='NF' order by sifra;";
// naziv is selected twice, once as the shown text and once aliased to sifra. LstFpType and
// LstNfType both use this one query.
const char* const kTypesSql = "select naziv, naziv as sifra from comm_type order by sifra;";
// The cast gives the shown column as text. "order by sifra" names the uncast alias, so rows sort
// by brzina's own type rather than by its text.
const char* const kSpeedsSql =
    "select brzina::bpchar, brzina as sifra from comm_speed order by sifra;";

// Master versions: shown text and the stored value, padded as the row keeps it.
const char* const kVersions[][2] = {{"0.000 Glavna vido", "0.000"},
                                    {"1.000 2005,2006,2007,2008", "1.000"},
                                    {"1.500 2009,2010", "1.500"},
                                    {"2.000 2011", "2.000"}};

constexpr int kRowH = 19;   // a row's height
// kPitch is one more than kRowH, so rows stacked by Stack leave a one-pixel gap. Hand-placed
// second lines use kTop + kPitch + 4 = 40.
constexpr int kPitch = 20;  // from one row to the next
constexpr int kTop = 16;    // first row under the group's caption

// Returns the same pointer typed as W, so creating, naming and storing a widget fit in one
// expression. The names matter because Put builds each label's name from its control's name.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// Length and Picture are set before Create(), so Create sees both. Numeric fields such as IDs, PIB
// and MB pass "@N"; free text keeps the empty default.
TEditString* Edit(QWidget* group, const char* name, long length, const char* picture = "") {
    auto* e = Named(new TEditString(group), name);
    e->Length = length;
    e->Picture = picture;
    e->Create();
    return e;
}

// Unlike Edit, nothing calls Create here. The SQL is only stored as the list's "Query" variable
// through SetNoIVar.
TDsListBox* DsList(QWidget* group, const char* name, const char* sql) {
    auto* l = Named(new TDsListBox(group), name);
    l->SetNoIVar("Query", rt::Value(sql));
    return l;
}

QSpinBox* Spin(QWidget* group, const char* name) {
    auto* s = Named(new QSpinBox(group), name);
    s->setRange(0, 65535);  // COM port numbers and TCP ports alike
    return s;
}

// A sunken line spanning the group less 4 px on each side, e.g. 192 px wide at x 4 in GrpMb's 200.
// It reads group->width(), so the group's geometry must already be set, as Group does.
QFrame* Separator(QWidget* group, const char* name, int y) {
    auto* f = Named(new QFrame(group), name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(4, y, group->width() - 8, 4);
    return f;
}

// The control's label ("Lbl" in place of its kind prefix) at the left, the control after it.
void Put(QWidget* control, const char* caption, int labelX, int labelW, int y, int width) {
    // The label's parent is the control's parent widget, so the control must already sit in its
    // group.
    auto* l = new QLabel(QString::fromUtf8(caption), control->parentWidget());
    // The first three characters of the control's name are dropped, so "EdtPosKli" gives
    // "LblPosKli". Names without a three-letter prefix would give odd label names.
    l->setObjectName("Lbl" + control->objectName().mid(3));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(labelX, y, labelW, kRowH);
    // The control starts 4 px after the label's right edge, e.g. labelX 4 and labelW 80 put it at
    // x 88.
    control->setGeometry(labelX + labelW + 4, y, width, kRowH);
}

// Rows stacked under each other, labels labelW wide, controls filling the rest.
struct Stack {
    // Parent group of every row, and the source of its width for rows that fill it.
    QWidget* group;
    int labelW;
    // Top of the next row. It starts under the caption and grows by kPitch per row; callers read
    // it to place things below the last row and raise it to leave room for separators.
    int y = kTop;
    void Row(QWidget* control, const char* caption, int width = 0) {
        // A width of 0 fills the group: width − labelW − 16. In GrpOpste that is 220 − 80 − 16 =
        // 124, from x 88 to 212, leaving 8 px at the right.
        Put(control, caption, 4, labelW, y, width > 0 ? width : group->width() - labelW - 16);
        y += kPitch;
    }
};

// The caption is decoded as UTF-8 so letters such as š and đ in the titles show correctly; the
// geometry set here is what Separator and Stack later read.
TBoxGroup* Group(QWidget* dialog, const char* name, const char* caption, QRect r) {
    auto* g = Named(new TBoxGroup(dialog), name);
    g->setTitle(QString::fromUtf8(caption));
    g->setGeometry(r);
    return g;
}

// With autoDefault off, a focused button does not become the dialog's default button, so Enter
// does not press it.
QPushButton* Button(QWidget* group, const char* name, const char* caption, QRect r) {
    auto* b = Named(new QPushButton(QString::fromUtf8(caption), group), name);
    b->setAutoDefault(false);
    b->setGeometry(r);
    return b;
}

}  // namespace

// Only records the column, parameter and control triple in fields_, in call order. Each Make
// method binds after its controls exist.
void TPostavka::Bind(const char* column, const char* param, QWidget* control) {
    fields_.push_back({column, param, control});
}

// The check box's caption swaps between ticked and clear. Since ApplyCaption is tied to clicked,
// which Qt emits for user clicks, values set from code need an explicit ApplyCaption.
QCheckBox* TPostavka::StateBox(TBoxGroup* group, const char* name, const char* ticked,
                               const char* clear) {
    auto* c = Named(new QCheckBox(group), name);
    captions_.push_back({c, ticked, clear});
    connect(c, &QCheckBox::clicked, this, [this, c] { ApplyCaption(c); });
    return c;
}

void TPostavka::MakeOpste() {
    GrpOpste = Group(this, "GrpOpste", "Opšte", {4, 2, 220, 122});
    Stack s{GrpOpste, 80};
    s.Row(EdtPosKli = Edit(GrpOpste, "EdtPosKli", 3, "@N"), "Klijent ID", 40);
    s.Row(EdtPosId = Edit(GrpOpste, "EdtPosId", 3, "@N"), "POS ID", 40);
    s.Row(ChkPosMb = Named(new QCheckBox(GrpOpste), "ChkPosMb"), "Matična baza");
    s.Row(ChkPosTrazi = StateBox(GrpOpste, "ChkPosTrazi", "%A%", "A%"), "Pretraga");
    s.Row(ChkPosPers = Named(new QCheckBox(GrpOpste), "ChkPosPers"), "Stalna veza");
    // Matična baza and Stalna veza start ticked; Pretraga starts clear.
    ChkPosMb->setChecked(true);
    ChkPosPers->setChecked(true);
    Bind("kli_sifra", "KLISIFRA", EdtPosKli);
    Bind("pos_sifra", "POSSIFRA", EdtPosId);
    Bind("master_present", "PRESENT", ChkPosMb);
    Bind("master_search", "PRETRAGA", ChkPosTrazi);
    Bind("master_persist", "PERSIST", ChkPosPers);
}

void TPostavka::MakeFirma() {
    GrpFirma = Group(this, "GrpFirma", "Firma", {432, 2, 178, 204});
    Stack s{GrpFirma, 50};
    s.Row(EdtFrmPib = Edit(GrpFirma, "EdtFrmPib", 20, "@N"), "PIB");
    s.Row(EdtFrmNaziv = Edit(GrpFirma, "EdtFrmNaziv", 40), "Naziv");
    s.Row(EdtFrmAdresa = Edit(GrpFirma, "EdtFrmAdresa", 40), "Adresa");
    s.Row(EdtFrmMesto = Edit(GrpFirma, "EdtFrmMesto", 40), "Mesto");
    s.Row(EdtFrmMb = Edit(GrpFirma, "EdtFrmMb", 10, "@N"), "MB");
    s.Row(EdtFrmSd = Edit(GrpFirma, "EdtFrmSd", 10, "@N"), "ŠD");
    // The PDV box shows "Obveznik PDV-a" when ticked and "Van PDV-a" when clear; it is bound to
    // kli_obveznik.
    s.Row(ChkFrmPdv = StateBox(GrpFirma, "ChkFrmPdv", "Obveznik PDV-a", "Van PDV-a"), "PDV");
    Bind("kli_pib", "KLIPIB", EdtFrmPib);
    Bind("kli_naziv", "KLINAZIV", EdtFrmNaziv);
    Bind("kli_adresa", "KLIADRESA", EdtFrmAdresa);
    Bind("kli_mesto", "KLIMESTO", EdtFrmMesto);
    Bind("kli_mb", "KLIMB", EdtFrmMb);
    Bind("kli_sd", "KLISD", EdtFrmSd);
    Bind("kli_obveznik", "KLIPDV", ChkFrmPdv);
}

void TPostavka::MakeObjekat() {
    GrpObjekat = Group(this, "GrpObjekat", "Objekat", {614, 2, 174, 204});
    Stack s{GrpObjekat, 54};
    s.Row(EdtObjId = Edit(GrpObjekat, "EdtObjId", 3, "@N"), "ID", 40);
    s.Row(EdtObjNaziv = Edit(GrpObjekat, "EdtObjNaziv", 40), "Naziv");
    s.Row(EdtObjAdresa = Edit(GrpObjekat, "EdtObjAdresa", 40), "Adresa");
    s.Row(EdtObjMesto = Edit(GrpObjekat, "EdtObjMesto", 40), "Mesto");
    s.Row(EdtObjSifarnik = Edit(GrpObjekat, "EdtObjSifarnik", 6, "@N"), "Šifarnik", 60);
    s.Row(EdtObjTekuci = Edit(GrpObjekat, "EdtObjTekuci", 20), "Tekući");
    // Six rows from y 16 leave s.y at 136, so both buttons sit at y 142 and end at 166, inside the
    // 204-high group.
    BtnObjLogo = Button(GrpObjekat, "BtnObjLogo", "Logo", {50, s.y + 6, 56, 24});
    BtnObjPotpis = Button(GrpObjekat, "BtnObjPotpis", "Pecat", {110, s.y + 6, 56, 24});
    Bind("obj_sifra", "OBJSIFRA", EdtObjId);
    Bind("obj_naziv", "OBJNAZIV", EdtObjNaziv);
    Bind("obj_adresa", "OBJADRESA", EdtObjAdresa);
    Bind("obj_mesto", "OBJMESTO", EdtObjMesto);
    // The "Šifarnik" field is stored in the obj_maska column.
    Bind("obj_maska", "OBJMASKA", EdtObjSifarnik);
    Bind("kli_tekuci", "KLITEKUCI", EdtObjTekuci);
}

void TPostavka::MakeMb() {
    GrpMb = Group(this, "GrpMb", "Matična baza", {228, 2, 200, 204});
    Stack s{GrpMb, 44};
    s.Row(EdtMbHost = Edit(GrpMb, "EdtMbHost", 40), "Host");
    s.Row(EdtMbDb = Edit(GrpMb, "EdtMbDb", 40), "Db");
    // After Host (16) and Db (36), s.y is 56. The line goes at 57 and the next rows resume 8 px
    // lower at 64; the same happens after Pass, with Verzija at 112.
    StatMb1 = Separator(GrpMb, "StatMb1", s.y + 1);
    s.y += 8;
    s.Row(EdtMbUser = Edit(GrpMb, "EdtMbUser", 10), "User");
    s.Row(EdtMbPass = Edit(GrpMb, "EdtMbPass", 10), "Pass");
    EdtMbPass->setEchoMode(QLineEdit::Password);
    StatMb2 = Separator(GrpMb, "StatMb2", s.y + 1);
    s.y += 8;
    s.Row(LstMbVerzija = Named(new TArListBox(GrpMb), "LstMbVerzija"), "Verzija");
    rt::Value versions = rt::Value::NewArray();
    // Each entry is a two-item list of shown text and value. The value goes through rt::PadR to 10
    // characters, so "1.500" is kept as "1.500" followed by five spaces.
    for (const auto& v : kVersions) versions.Push(rt::Value::List({v[0], rt::PadR(v[1], 10)}));
    LstMbVerzija->Data = versions;
    StatMb3 = Separator(GrpMb, "StatMb3", s.y + 1);
    BtnMbSinhro = Button(GrpMb, "BtnMbSinhro", "Sinhronizuj", {52, s.y + 10, 120, 24});
    Bind("master_host", "HOST", EdtMbHost);
    Bind("master_db", "DB", EdtMbDb);
    Bind("master_user", "USER", EdtMbUser);
    Bind("master_pass", "PASS", EdtMbPass);
    Bind("master_verzija", "VERZIJA", LstMbVerzija);
}

void TPostavka::MakeFp() {
    // Wide enough for the longest model name ("Simulacija (bez uređaja)") in the closed list.
    GrpFp = Group(this, "GrpFp", "Fiskalni uređaj", {4, 126, 220, 80});
    Stack s{GrpFp, 38};
    // The IBFM field holds at most 8 characters in a 70 px box; Model and Pismo below it fill the
    // rest of the 220-wide group.
    s.Row(EdtFpIbfm = Edit(GrpFp, "EdtFpIbfm", 8), "IBFM", 70);
    s.Row(LstFpDriver = DsList(GrpFp, "LstFpDriver", kFpModelsSql), "Model");
    s.Row(ChkFpCp = StateBox(GrpFp, "ChkFpCp", "Latinica", "Ćirilica"), "Pismo");
    ChkFpCp->setChecked(true);
    Bind("pos_ibfm", "POSIBFM", EdtFpIbfm);
    Bind("pos_driver", "FPDRIVER", LstFpDriver);
    Bind("pos_cp_latin", "POSCP", ChkFpCp);
}

// Placed with Put at fixed x rather than Stack, as two lines of controls. The first line is at
// kTop (16), the second at kTop + kPitch + 4 = 40.
void TPostavka::MakeFpComm() {
    GrpFpComm = Group(this, "GrpFpComm", "Fiskalni uređaj - Komunikacija", {4, 208, 476, 66});
    Put(LstFpType = DsList(GrpFpComm, "LstFpType", kTypesSql), "Tip", 4, 50, kTop, 120);
    // Fajl starts at 182 + 40 + 4 = 226 and, 240 wide, ends at 466 inside the 476-wide group.
    Put(EdtFpFile = Edit(GrpFpComm, "EdtFpFile", 100), "Fajl", 182, 40, kTop, 240);
    Put(EdtFpIp = Edit(GrpFpComm, "EdtFpIp", 15), "Tcp/Ip", 4, 50, kTop + kPitch + 4, 120);
    Put(EdtFpPort = Spin(GrpFpComm, "EdtFpPort"), "Port", 182, 40, kTop + kPitch + 4, 70);
    // Brzina's list starts at 300 + 50 + 4 = 354 and ends at 464.
    Put(LstFpSpeed = DsList(GrpFpComm, "LstFpSpeed", kSpeedsSql), "Brzina", 300, 50,
        kTop + kPitch + 4, 110);
    Bind("pos_type", "FPTYPE", LstFpType);
    Bind("pos_file", "FPFILE", EdtFpFile);
    Bind("pos_ip", "FPIP", EdtFpIp);
    Bind("pos_port", "FPPORT", EdtFpPort);
    Bind("pos_speed", "FPSPEED", LstFpSpeed);
}

void TPostavka::MakeNf() {
    GrpNf = Group(this, "GrpNf", "Nefiskalni uređaj", {484, 208, 304, 66});
    // Model's list runs from 52 to 172, exactly where the Tip label begins. Tip's list runs from
    // 210 to 298.
    Put(LstNfDriver = DsList(GrpNf, "LstNfDriver", kNfModelsSql), "Model", 4, 44, kTop, 120);
    Put(LstNfType = DsList(GrpNf, "LstNfType", kTypesSql), "Tip", 172, 34, kTop, 88);
    Put(EdtNfPort = Spin(GrpNf, "EdtNfPort"), "Port", 4, 44, kTop + kPitch + 4, 70);
    // The 78-wide label puts the speed list at 210, under Tip's list, ending at 298 in the
    // 304-wide group.
    Put(LstNfSpeed = DsList(GrpNf, "LstNfSpeed", kSpeedsSql), "Brzina", 128, 78, kTop + kPitch + 4,
        88);
    Bind("nfp_driver", "NFDRIVER", LstNfDriver);
    Bind("nfp_type", "NFTYPE", LstNfType);
    Bind("nfp_port", "NFPORT", EdtNfPort);
    Bind("nfp_speed", "NFSPEED", LstNfSpeed);
}

}  // namespace vido
