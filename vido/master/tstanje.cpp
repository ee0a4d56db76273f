/*
 * Builds the stock and price check window. The upper row holds the search field, its icon, the
 * price and three column captions; below a raised line sit the article name and three read-only
 * quantity fields. Enter in the field, or the icon, runs Pretraga, which parses the text, lets
 * ChooseArticle pick an article, and fills the fields through ShowArticle or clears them through
 * ShowNone. Quantities come from ReadStockFigures over oMaster, which OnFormLoad replaces with a
 * remote connection only when the system record reports a master; Destroy disconnects it.
 */
#include "vido/master/tstanje.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "relata/trelata.h"
#include "runtime/text.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/documents/buyerparts.h"
#include "vido/master/stockfigures.h"
#include "vido/sale/articlechoice.h"
#include "vido/sale/searchfield.h"
#include "vido/sale/searchtext.h"
#include "vido/shell/remoteconnect.h"

namespace vido {

namespace {

// Lower-left corners of the two rows and of the three quantity columns.
constexpr int kTop = 38;
// Heights are measured up from the bottom, so the figures at 6 sit under the captions at 38, with
// the raised line at 31 between them.
constexpr int kBottom = 6;
// Each caption and its figure share the same x and width 80, so every caption stands right above
// its quantity.
constexpr int kColumns[] = {328, 412, 496};

// An absent quantity shows as an empty field rather than as zero.
QString Quantity(const std::optional<double>& q) {
    return q ? QString::fromStdString(platform::TransformNumber(*q, "999,999.999")) : QString();
}

}  // namespace

TStanje::TStanje(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), oMaster(relata::TRelata::New()) {
    SetDialogLook(this, "Provera stanja i cena artikala", size, std::move(pp));
    platform::SetPos(this, {475, 493});
}

TStanje::~TStanje() = default;

// Captions sit on the upper row, right-aligned over the figure that has the same x.
QLabel* TStanje::Caption(const char* text, int x) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    platform::SetCompoundFont(label, "8.MS Sans Serif");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetPosAndSize(label, {x, kTop}, {80, 24});
    return label;
}

QLineEdit* TStanje::Figure(int x, int width, Qt::Alignment align) {
    auto* field = new QLineEdit(this);
    // The figures are read-only but still take focus, so their text can be selected and copied.
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::StrongFocus);
    field->setAlignment(align | Qt::AlignVCenter);
    platform::SetBackground(field, platform::SYSCLR_ENTRYFIELD);
    platform::SetPosAndSize(field, {x, kBottom}, {width, 20});
    return field;
}

TStanje* TStanje::Create() {
    EdtSearch = new SearchField(this);
    EdtSearch->setMaxLength(100);
    platform::SetCompoundFont(EdtSearch, "12.Courier New CE Bold");
    platform::SetForeground(EdtSearch, platform::CLR_BLUE);
    platform::SetBackground(EdtSearch, platform::SYSCLR_ENTRYFIELD);
    platform::SetPosAndSize(EdtSearch, {4, kTop}, {200, 24});
    platform::SetToolTipText(EdtSearch, "Odabir artikla: sifra[,naziv][,barkod]");
    // Every key passes through Pretraga, which returns false for anything but Enter, so other keys
    // keep their normal editing.
    EdtSearch->KeyClick = [this](int key) { return Pretraga(key); };
    IcoSearch = ToolIcon(this, 143, {208, kTop});
    IcoSearch->SetTabStop(true);
    // The icon searches as if Enter had been pressed in the field.
    IcoSearch->Activate = [this](QPoint, TIcon*) { Pretraga(platform::K_ENTER); };
    // The price starts at "0.00", the same text ShowNone puts back.
    InfCena = new QLabel("0.00", this);
    platform::SetCompoundFont(InfCena, "8.MS Sans Serif Bold");
    platform::SetForeground(InfCena, platform::CLR_RED);
    InfCena->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetPosAndSize(InfCena, {236, kTop}, {80, 24});
    LblPotenc = Caption("Potencijalno", kColumns[0]);
    LblServer = Caption("Na serveru", kColumns[1]);
    LblNeSinh = Caption("Ne sinhr.", kColumns[2]);
    StatLine = new TBoxRaised(this, {3, 31}, {572, 4});
    InfArtikal = Figure(4, 320, Qt::AlignLeft);
    InfPotenc = Figure(kColumns[0], 80, Qt::AlignRight);
    InfServer = Figure(kColumns[1], 80, Qt::AlignRight);
    InfNeSinh = Figure(kColumns[2], 80, Qt::AlignRight);
    // OnFormLoad runs only after the search controls exist, because it may disable them.
    OnFormLoad();
    return this;
}

void TStanje::Destroy() {
    // Only a live connection is disconnected. A null or unconnected oMaster is left as it is.
    if (oMaster && oMaster->Connected()) REMOTEDISCONNECT(oMaster);
}

void TStanje::OnFormLoad() {
    // Without a master, the unconnected oMaster made by the constructor stays in place and the
    // search stays enabled.
    if (!SysPos->Get("Master_Present").Bool()) return;
    oMaster = REMOTECONNECT();
    if (oMaster && oMaster->Connected()) return;
    // When the connection is refused, both the field and the icon are disabled, so no search can
    // start.
    EdtSearch->setEnabled(false);
    IcoSearch->setEnabled(false);
}

bool TStanje::Pretraga(int key) {
    if (key != platform::K_ENTER) return false;
    const std::string text = EdtSearch->text().toStdString();
    // A blank text uses up Enter without running a search.
    if (rt::AllTrim(text).empty()) return true;
    QPointer<TStanje> self(this);
    const SearchRequest req = ParseSearchText(text, SysPos->Get("Master_Search").Bool());
    const std::shared_ptr<TType> art = ChooseArticle(this, EdtSearch, req);
    // ChooseArticle may run its own modal choice, so self is checked before any control is
    // touched.
    if (!self) return true;
    if (art->Get("Ok").Bool()) ShowArticle(*art);
    else ShowNone();
    // After every search, found or not, the field is cleared and refocused for the next code.
    EdtSearch->clear();
    EdtSearch->setFocus();
    return true;
}

void TStanje::ShowArticle(const TType& art) {
    // Id is trimmed before the stock lookup.
    const StockFigures f = ReadStockFigures(oMaster, rt::AllTrim(art.Get("Id").ToText()));
    InfArtikal->setText(QString::fromStdString(rt::RTrim(art.Get("Naziv").ToText())));
    InfCena->setText(QString::fromStdString(
        rt::LTrim(platform::TransformNumber(art.Get("Cena").Double(), "9,999,999.99"))));
    InfServer->setText(Quantity(f.server));
    // Sales not yet sent show as a negative number.
    InfNeSinh->setText(Quantity(f.unsent ? std::optional<double>(0.0 - *f.unsent) : std::nullopt));
    // Potential is the server quantity minus the unsent one, shown only when both are known. For
    // example, server 10 and unsent 3 show 10, -3 and 7.
    InfPotenc->setText(Quantity(f.server && f.unsent ? std::optional<double>(*f.server - *f.unsent)
                                                     : std::nullopt));
}

void TStanje::ShowNone() {
    InfCena->setText("0.00");
    for (QLineEdit* field : {InfArtikal, InfServer, InfNeSinh, InfPotenc}) field->clear();
}

}  // namespace vido
