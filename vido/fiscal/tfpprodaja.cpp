#include "vido/fiscal/tfpprodaja.h"

#include <QLabel>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tprogbar.h"

namespace vido {

namespace {
const QSize kCtrl{200, 20};
}  // namespace

TFpProdaja::TFpProdaja(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
    setWindowTitle("Prodaja");
    pp.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(this, pp);
    // Children are placed from the bottom edge: the size comes first.
    SetDrawingAreaSize(size - TDlgEdt::kFrame);
    platform::SetPos(this, pos);

    LblArt = Label("Otvaranje artikala u FP-u", {8, 136});
    PBarArt = Bar({8, 112});
    LblCene = Label("Sinhronizacija cena sa FP-om", {8, 84});
    PBarCene = Bar({8, 60});
    LblProd = Label("Prodaja", {8, 32});
    PBarProd = Bar({8, 8});
    if (visible) show();
}

QLabel* TFpProdaja::Label(const char* text, QPoint pos) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    platform::SetCompoundFont(l, "8.Times New Roman Bold");
    platform::SetForeground(l, platform::CLR_DARKRED);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetPosAndSize(l, pos, kCtrl);
    return l;
}

TProgBar* TFpProdaja::Bar(QPoint pos) {
    auto* b = new TProgBar(this, pos, kCtrl);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

TFpProdaja* TFpProdaja::Create() {
    OnFormLoad();
    return this;
}

void TFpProdaja::Stage(TProgBar* bar, long rows) {
    if (!bar || rows <= 0) return;
    bar->SetMin(0);
    bar->SetMax(rows);
    bar->repaint();
}

void TFpProdaja::Advance(TProgBar* bar, long row) {
    if (!bar) return;
    bar->SetData(row);
    // No events are dispatched until the receipt is done: paint now.
    bar->repaint();
}

QPointer<TFpProdaja> TFpProdaja::Open(QWidget* owner) {
    QPointer<TFpProdaja> w = new TFpProdaja(owner);
    w->Create();
    // Its parent is the desktop, its owner only keeps it on top: centre on the screen.
    w->move(platform::CenterPos(w->size(), platform::DesktopSize()));
    w->show();
    platform::SetAppFocus(w);
    w->repaint();
    return w;
}

void FpProgress::Close() {
    if (w_) delete w_.data();
    w_.clear();
}

}  // namespace vido
