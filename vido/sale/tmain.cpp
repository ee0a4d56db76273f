/*
 * Builds the sale window. The constructor takes the background, font, title and icon from the
 * application record, opens the lines grid under the next receipt number, then lays out the
 * groups, labels and icons part by part. Each control that should follow the window's size is
 * recorded in Anchor with codes for its x, y, width and height. resizeEvent applies anchorTable_
 * only while anchored_ is true. Icons and the search field's Enter lead to the window's own
 * operations (Racun, Operacije, Storno, StornoSve, Kraj, PretragaKeyClick). Activating the window
 * refreshes the grid and puts the focus in the search field.
 */
#include "vido/sale/tmain.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "relata/tpgtable.h"
#include "runtime/ui.h"
#include "vido/controls/textfit.h"
#include "vido/controls/ticon.h"
#include "vido/controls/timagemenu.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/saledocs.h"
#include "vido/sale/settlement.h"
#include "vido/sale/statuslamp.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/keptkeys.h"

namespace vido {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// Means "no background" to Label. The header's default bg of -999 must stay equal to this, or
// every label made without a background would get one.
constexpr long kNoColor = -999;

// Reads a setting of the application record as an integer colour.
long AppColor(const char* name) { return long(SysApp->Get(name).Int()); }

}  // namespace

TMain::TMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(kDefaultWidth, kDefaultHeight);
    platform::SetBackground(this, AppColor("ClrBGround"));
    platform::SetCompoundFont(this, "8.Arial");
    const rt::Value ident = SysApp->Get("Ident");
    setWindowTitle(QString::fromStdString(ident[2].Text() + " Verzija:" + ident[3].Text()));
    setWindowIcon(platform::ResIcon(120));

    LblTitle = Label(this, {8, 564}, {776, 24}, "12.MS Sans Serif", Qt::AlignLeft,
                     AppColor("ClrText"), AppColor("ClrBGround"));
    LblTitle->setText("AppMod: Prodajni rezim rada");
    Anchored(LblTitle, "XF", "YR", "XR", "YF");
    // BuildStatus puts its label inside LblTitle, so the title must exist first.
    BuildStatus();
    OpenLines();
    // Opcije must exist before BuildBottom, whose options icon pops this menu up.
    Opcije = std::make_unique<TImageMenu>(nullptr);
    Opcije->setTitle("Opcije");
    Opcije->BarText = "Opcije";
    BuildHeader();
    BuildSearch();
    BuildSide();
    BuildBottom();
}

TMain::~TMain() = default;

// In the title's strip, right-aligned: it grows with the title.
void TMain::BuildStatus() {
    LblStatus = new QLabel(LblTitle);
    platform::SetCompoundFont(LblStatus, "8.MS Sans Serif Bold");
    platform::SetForeground(LblStatus, platform::CLR_YELLOW);
    LblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch goes before the label, which pushes the status text against the title's right
    // edge, 4 pixels in.
    auto* strip = new QHBoxLayout(LblTitle);
    strip->setContentsMargins(0, 0, 4, 0);
    strip->addStretch(1);
    strip->addWidget(LblStatus);
}

void TMain::KeysDropped(const std::string& typed) {
    // The text stays until SaleChanged clears it for the next sale.
    LblStatus->setText(QString::fromStdString(DroppedKeysLine(typed)));
}

void TMain::SaleChanged() {
    // A new sale number also makes SaleClosing false. closingSale_ still holds the previous sale's
    // number, so keys typed from now on count for this sale.
    ++sale_;
    LblStatus->clear();
}

void TMain::OpenLines() {
    Partner.clear();
    LnkDokId.clear();
    std::string error;
    // When NextDokId gives no number, DokId becomes empty and the lines query still runs under it.
    // The error is only shown at the end, once the grid exists.
    DokId = NextDokId(SysPos->Get("Kli_Sifra").Text(), SysPos->Get("Pos_Sifra").Text(), kVdRacun,
                      &error)
                .value_or("");
    Qry = LinesQuery(SysPos->Get("Kli_Sifra").Text(), DokId);
    // The data set reads the rows of the query over vido_stav, so the grid shows only the lines
    // stored under this client and DokId.
    Ds = relata::TPgTable::New(nullptr, rt::Value(std::static_pointer_cast<rt::Object>(Qry)),
                               "vido_stav");
    brw = new TVidoBrowse(this, {8, 60}, {500, 368});
    platform::SetBackground(brw, platform::CLR_BLUE);
    brw->DataSet = Ds;
    brw->FntName = "Courier New CE";
    brw->FntSize = 8;
    brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    brw->setFocusPolicy(Qt::NoFocus);
    brw->ColorSchema = {platform::CLR_CYAN, platform::GraMakeRGBColor(200, 200, 200),
                        platform::GraMakeRGBColor(220, 220, 220)};
    brw->ColNames = {"rbroj", "sifra", "naziv", "jm", "kol", "cena", "iznos"};
    // ColPictures pairs with ColNames by position, seven entries each. A column added to one list
    // needs an entry in the other.
    brw->ColPictures =
        rt::Value::List({"99999", 6, 30, 3, "99,999.999", "999,999.99", "99,999,999.99"});
    Anchored(brw, "XF", "YF", "XR", "YR");
    if (!error.empty()) rt::MsgBox(error, "Greska");
}

QGroupBox* TMain::Group(const char* caption, QPoint pos, QSize size) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), this);
    platform::SetPosAndSize(g, pos, size);
    platform::SetCompoundFont(g, "8.MS Sans Serif Bold");
    platform::SetForeground(g, AppColor("ClrGroup"));
    return g;
}

QLabel* TMain::Label(QWidget* parent, QPoint pos, QSize size, const char* font, Qt::Alignment align,
                     long fg, long bg) {
    auto* l = new QLabel(parent);
    platform::SetPosAndSize(l, pos, size);
    platform::SetCompoundFont(l, font);
    // Text is centred vertically unless the caller asks for top alignment. LblKorisnik asks for
    // it, so its wrapped lines start at the top.
    if (!(align & Qt::AlignTop)) align |= Qt::AlignVCenter;
    l->setAlignment(align);
    platform::SetForeground(l, fg);
    // With kNoColor the label keeps the background it inherits, as LblIznos and LblRacun do.
    if (bg != kNoColor) platform::SetBackground(l, bg);
    return l;
}

TIcon* TMain::Icon(QWidget* parent, QPoint pos, QSize size, int picture, const char* tip,
                   std::function<void()> action) {
    auto* i = new TIcon(parent, pos, size);
    i->Caption = picture;
    if (tip) platform::SetToolTipText(i, tip);
    // The icon's click point and the icon itself are dropped, and only the action runs. Create is
    // called last, after the picture and the action are set.
    i->Activate = [action](QPoint, TIcon*) { action(); };
    i->Create();
    return i;
}

void TMain::Anchored(QWidget* control, const char* x, const char* y, const char* w, const char* h) {
    // This only appends to Anchor. resizeEvent works from anchorTable_, not from this list.
    Anchor.push_back({control, x, y, w, h});
}

void TMain::BuildHeader() {
    const long bg = AppColor("ClrBGround"), fg = AppColor("ClrText");
    GrpDatum = Group("Datum", {396, 524}, {112, 40});
    lblDatum = Label(GrpDatum, {8, 8}, {100, 16}, "12.MS Sans Serif", Qt::AlignHCenter, fg, bg);
    Anchored(GrpDatum, "XR", "YR", "XF", "YF");
    GrpVreme = Group("Vreme", {396, 480}, {112, 40});
    lblVreme = Label(GrpVreme, {8, 8}, {100, 16}, "12.MS Sans Serif", Qt::AlignHCenter, fg, bg);
    Anchored(GrpVreme, "XR", "YR", "XF", "YF");
    GrpKomunikacija = Group("Komunikacija", {520, 4}, {264, 52});
    // Both pictures are drawn once and kept, and both lamps start dark.
    BmpOn = LampBitmap(true);
    BmpOff = LampBitmap(false);
    LedRx = new QLabel(GrpKomunikacija);
    platform::SetPosAndSize(LedRx, {92, 8}, {24, 24});
    LedRx->setPixmap(BmpOff);
    LedTx = new QLabel(GrpKomunikacija);
    platform::SetPosAndSize(LedTx, {148, 8}, {24, 24});
    LedTx->setPixmap(BmpOff);
    Anchored(GrpKomunikacija, "XR", "YF", "XF", "YF");
    GrpKlijent = Group("Firma", {520, 364}, {264, 112});
    LblFirmaPib = Label(GrpKlijent, {8, 80}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblFirmaNaziv =
        Label(GrpKlijent, {8, 56}, {248, 20}, "12.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblFirmaAdresa =
        Label(GrpKlijent, {8, 32}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblFirmaMesto = Label(GrpKlijent, {8, 8}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    Anchored(GrpKlijent, "XR", "YR", "XF", "YF");
    GrpObjekat = Group("Mesto prodaje", {520, 268}, {264, 92});
    LblMagNaziv = Label(GrpObjekat, {8, 56}, {248, 20}, "12.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblMagAdresa = Label(GrpObjekat, {8, 32}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblMagMesto = Label(GrpObjekat, {8, 8}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    Anchored(GrpObjekat, "XR", "YR", "XF", "YF");
    // Not anchored: resizeEvent moves this frame itself.
    GrpKorisnik = Group("Korisnik / Radna stanica", {8, 4}, {228, 52});
    LblKorisnik = Label(GrpKorisnik, {4, 4}, {220, 32}, "8.MS Sans Serif",
                        Qt::AlignLeft | Qt::AlignTop, fg, bg);
    LblKorisnik->setWordWrap(true);
}

void TMain::BuildSearch() {
    const long bg = AppColor("ClrBGround"), art = AppColor("ClrZArtikal");
    GrpArt = Group("Pretraživač artikala", {8, 480}, {380, 40});
    Anchored(GrpArt, "XF", "YR", "XR", "YF");
    edtPretraga = new SearchField(GrpArt);
    platform::SetPosAndSize(edtPretraga, {8, 4}, {340, 24});
    edtPretraga->setMaxLength(100);
    platform::SetCompoundFont(edtPretraga, "12.Courier New CE Bold");
    platform::SetForeground(edtPretraga, platform::CLR_BLUE);
    platform::SetBackground(edtPretraga, platform::SYSCLR_ENTRYFIELD);
    platform::SetToolTipText(
        edtPretraga, "Odabir artikla: sifra[,naziv][,barkod] ili kol*sifra[,naziv][,barkod]");
    // Only Enter is taken, and it runs the search. Every other key returns false and is left to
    // the field.
    edtPretraga->KeyClick = [this](int key) {
        if (key != platform::K_ENTER) return false;
        PretragaKeyClick(key);
        return true;
    };
    Anchored(edtPretraga, "XF", "YF", "XR", "YF");
    // The search icon does exactly what Enter in the field does.
    BtnTrazi = Icon(GrpArt, {352, 4}, {24, 24}, 143, nullptr,
                    [this] { PretragaKeyClick(platform::K_ENTER); });
    Anchored(BtnTrazi, "XR", "YF", "XF", "YF");

    GrpZadTrans = Group("Zadnja transakcija", {8, 432}, {500, 44});
    Anchored(GrpZadTrans, "XF", "YR", "XR", "YF");
    const char* f = "8.MS Sans Serif Bold";
    // The figures get the room their pictures need in our font, taken from the name: a
    // figure shrunk to fit would be unreadable.
    LblTrsSifra = Label(GrpZadTrans, {6, 8}, {50, 20}, f, Qt::AlignLeft, art, bg);
    LblTrsNaziv = Label(GrpZadTrans, {58, 8}, {142, 20}, f, Qt::AlignLeft, art, bg);
    LblTrsKol = Label(GrpZadTrans, {202, 8}, {84, 20}, f, Qt::AlignRight, art, bg);
    LblTrs1 = Label(GrpZadTrans, {288, 8}, {12, 20}, f, Qt::AlignLeft, art, bg);
    LblTrs1->setText("X");
    LblTrsCena = Label(GrpZadTrans, {300, 8}, {72, 20}, f, Qt::AlignRight, art, bg);
    LblTrs2 = Label(GrpZadTrans, {374, 8}, {12, 20}, f, Qt::AlignLeft, art, bg);
    LblTrs2->setText("=");
    LblTrsIznos = Label(GrpZadTrans, {386, 8}, {108, 20}, f, Qt::AlignRight, art, bg);
    // Each label holds the widest text its picture gives.
    FitFont(LblTrsSifra, QStringLiteral("000000"));
    FitFont(LblTrsKol, QStringLiteral("999,999.999"));
    FitFont(LblTrsCena, QStringLiteral("99,999.99"));
    FitFont(LblTrsIznos, QStringLiteral("99,999,999.99"));
    for (QWidget* w :
         {LblTrsSifra, LblTrsNaziv, LblTrsKol, LblTrs1, LblTrsCena, LblTrs2, LblTrsIznos})
        Anchored(w, "XC", "YF", "XC", "YF");
}

void TMain::BuildSide() {
    const long bg = AppColor("ClrBGround"), fg = AppColor("ClrText");
    GrpPos = Group("Kasomat", {520, 60}, {264, 64});
    LblPosDriver = Label(GrpPos, {8, 28}, {248, 20}, "12.MS Sans Serif", Qt::AlignLeft, fg, bg);
    LblPosIbfm = Label(GrpPos, {8, 4}, {248, 20}, "8.MS Sans Serif", Qt::AlignLeft, fg, bg);
    Anchored(GrpPos, "XR", "YF", "XF", "YF");
    GrpIznos = Group("Iznos računa", {240, 4}, {212, 52});
    // No background is given, so the total's label stays on its group's background.
    LblIznos =
        Label(GrpIznos, {4, 8}, {204, 32}, "28.Arial Black", Qt::AlignRight, AppColor("ClrIznos"));
    Anchored(GrpIznos, "XF", "YF", "XR", "YF");
    Anchored(LblIznos, "XF", "YF", "XR", "YF");
    GrpRacun = Group("Račun", {8, 524}, {380, 40});
    LblRacun = Label(GrpRacun, {8, 8}, {364, 16}, "16.MS Sans Serif Bold", Qt::AlignHCenter,
                     AppColor("ClrRacun"));
    Anchored(GrpRacun, "XF", "YR", "XR", "YF");
    Anchored(LblRacun, "XF", "YF", "XR", "YF");
}

void TMain::BuildBottom() {
    GrpNaplata = Group("Naplata", {588, 132}, {196, 132});
    Anchored(GrpNaplata, "XR", "YF", "XF", "YR");
    // The three fast-payment icons close the receipt through Racun with "G", "C" or "K".
    // IcoNaplati below repeats "G".
    BtnGot = Icon(GrpNaplata, {8, 68}, {48, 48}, 129, "Brz o placanje gotovinom",
                  [this] { Racun("G"); });
    BtnCek =
        Icon(GrpNaplata, {76, 68}, {48, 48}, 130, "Brzo placanje cekom", [this] { Racun("C"); });
    BtnKar = Icon(GrpNaplata, {144, 68}, {48, 48}, 131, "Brzo placanje karticom",
                  [this] { Racun("K"); });
    for (QWidget* w : {BtnGot, BtnCek, BtnKar}) Anchored(w, "XF", "YR", "XF", "YF");
    IcoNaplati =
        Icon(this, {460, 4}, {48, 48}, 120, "Zavrsi racun gotovinom", [this] { Racun("G"); });
    Anchored(IcoNaplati, "XR", "YF", "XF", "YF");
    GrpOpcije = Group("Opcije", {520, 484}, {264, 80});
    // Built by hand rather than through Icon, because popping the menu needs the click point and
    // the icon.
    IcoOpcije = new TIcon(GrpOpcije, {12, 12}, {48, 48});
    IcoOpcije->Caption = 122;
    IcoOpcije->Activate = [this](QPoint pos, TIcon* self) { Opcije->PopUp(self, pos); };
    IcoOpcije->Create();
    IcoPresek = Icon(GrpOpcije, {76, 12}, {48, 48}, 123, "Izrada preseka stanja",
                     [this] { Operacije("IZV_PRESEK"); });
    IcoDnevni = Icon(GrpOpcije, {144, 12}, {48, 48}, 124, "Izrada dnevnog izvestaja",
                     [this] { Operacije("IZV_DNEVNI"); });
    IcoKraj = Icon(GrpOpcije, {208, 12}, {48, 48}, 125, "Odjava kasira", [this] { Kraj(); });
    Anchored(GrpOpcije, "XR", "YR", "XF", "YF");
    GrpStav = Group("Stavke", {520, 132}, {64, 132});
    Anchored(GrpStav, "XR", "YF", "XF", "YR");
    IcoStorno =
        Icon(GrpStav, {8, 68}, {48, 48}, 126, "Storno odabrane stavke", [this] { Storno(); });
    IcoStornoSve = Icon(GrpStav, {8, 8}, {48, 48}, 127, "Storno svih stavki sa racuna",
                        [this] { StornoSve(); });
    for (QWidget* w : {IcoStorno, IcoStornoSve}) Anchored(w, "XF", "YR", "XF", "YF");
}

void TMain::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (anchored_) ONRESIZE(anchorTable_);
    // The user's frame has no anchor and keeps its place, which counts from the window's
    // lower edge: it stays under the grid however tall the window grows.
    if (e->oldSize().isValid() && GrpKorisnik)
        GrpKorisnik->move(GrpKorisnik->x(),
                          GrpKorisnik->y() + e->size().height() - e->oldSize().height());
}

void TMain::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // ActivationChange comes both when the window is activated and when it is left, and
    // isActiveWindow keeps only activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Activated: the grid is redrawn whole and the search field takes the focus.
        brw->RefreshAll();
        edtPretraga->setFocus();
    }
}

QWidget* TMain::EdtPretraga() { return edtPretraga; }
QWidget* TMain::Brw() { return brw; }
void TMain::ClearSearch() { edtPretraga->clear(); }

void InstallSaleWindow() {
    // Each call gives a new TMain owned by the caller, parented to the given widget.
    SetSaleWindowFactory([](QWidget* parent) -> std::unique_ptr<TSaleWindow> {
        return std::make_unique<TMain>(parent);
    });
    SetOpenReceiptClaim(ClaimOpenReceipt);
}

}  // namespace vido
