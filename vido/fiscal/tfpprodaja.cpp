#include "vido/fiscal/tfpprodaja.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/tprogbar.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace {
const QSize kCtrl{200, 20};
constexpr qint64 kExposeMs = 500;
// A bar is painted at most this often while rows go by quickly (and at its last row).
constexpr qint64 kPaintMs = 40;
constexpr const char* kPaintedAt = "vidoPaintedAt";

qint64 NowMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

void Paint(TProgBar* bar) {
    bar->repaint();
    bar->setProperty(kPaintedAt, NowMs());
}
}  // namespace

TFpProdaja::TFpProdaja(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags) {
    SetDialogLook(this, "Prodaja", pos, size, std::move(pp));

    LblArt = Label("Otvaranje artikala u FP-u", {8, 136});
    PBarArt = Bar({8, 112});
    LblCene = Label("Sinhronizacija cena sa FP-om", {8, 84});
    PBarCene = Bar({8, 60});
    LblProd = Label("Prodaja", {8, 32});
    PBarProd = Bar({8, 8});
    // It holds the focus while the receipt prints; what the cashier types then is for the
    // sale window.
    DeviceWait::KeysToOwner(this);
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
    Paint(bar);
}

void TFpProdaja::Advance(TProgBar* bar, long row) {
    if (!bar) return;
    bar->SetData(row);
    // No events are dispatched until the receipt is done: paint now, unless it was painted
    // a moment ago (rows that go out without waiting for a device would only repaint).
    const QVariant at = bar->property(kPaintedAt);
    if (!at.isValid() || NowMs() - at.toLongLong() >= kPaintMs || row >= bar->GetMax().Int())
        Paint(bar);
}

QPointer<TFpProdaja> TFpProdaja::Open(QWidget* owner) {
    QPointer<TFpProdaja> w = new TFpProdaja(owner);
    w->Create();
    CenterOnScreen(w);
    w->show();
    platform::SetAppFocus(w);
    // Bars paint only on a window the window system has exposed; between its waits on the
    // device the driver dispatches no events, so wait for that once, the keys kept.
    QElapsedTimer waited;
    waited.start();
    while (w && !(w->windowHandle() && w->windowHandle()->isExposed()) &&
           waited.elapsed() < kExposeMs)
        DeviceWait::Paint();
    if (w) w->repaint();
    // A wait's window shows beside it, not over its bars.
    DeviceWait::KeepClearOf(w);
    return w;
}

QPointer<QWidget> FpFocusBefore(QWidget* owner) {
    if (QWidget* focus = platform::SetAppFocus()) return focus;
    if (!owner) return nullptr;
    QWidget* window = owner->window();
    return window->focusWidget() ? window->focusWidget() : window;
}

void FpProgress::Close() {
    if (!w_) return;
    // Keys typed on it and not yet taken in are kept for the window it was over.
    DeviceWait::Paint();
    if (!w_) return;
    // The window it came over takes the keyboard before it goes, so none is typed into no
    // window meanwhile.
    if (back_) DeviceWait::HandKeyboardTo(back_);
    if (!w_) return;
    delete w_.data();
    w_.clear();
    if (back_) platform::SetAppFocus(back_);
}

}  // namespace vido
