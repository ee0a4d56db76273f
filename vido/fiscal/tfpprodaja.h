#pragma once
// The small window a driver shows while it prepares a fiscal receipt: one labelled bar per
// stage (articles programmed, prices brought up to date, sale lines sent). It has no
// behaviour of its own; the driver moves the bars and deletes the window. The driver keeps
// the GUI thread busy meanwhile, so every change to a bar is painted at once.

#include <QPointer>

#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QLabel;

namespace vido {

class TProgBar;

class TFpProdaja : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{284, 415};
    static constexpr QSize kSize{222, 194};

    // parent: the desktop (nullptr); owner: the window the progress belongs to.
    // The font "8.Arial" is always added to pp.
    explicit TFpProdaja(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                        PresParams pp = {}, bool visible = false);

    QLabel* LblArt = nullptr;
    TProgBar* PBarArt = nullptr;
    QLabel* LblCene = nullptr;
    TProgBar* PBarCene = nullptr;
    QLabel* LblProd = nullptr;
    TProgBar* PBarProd = nullptr;

    TFpProdaja* Create();
    void OnFormLoad() {}

    // A stage with rows: the bar runs from 0 to rows. A stage without rows leaves it alone.
    static void Stage(TProgBar* bar, long rows);
    // Before the device command of row n (1-based).
    static void Advance(TProgBar* bar, long row);

    // The window as every driver's receipt flow shows it: over owner, centred on the
    // screen, visible and holding the focus. Delete it (or let the holder go) after the
    // sale lines.
    static QPointer<TFpProdaja> Open(QWidget* owner);

private:
    QLabel* Label(const char* text, QPoint pos);
    TProgBar* Bar(QPoint pos);
};

// The control to give the focus back to once the receipt is done: the one holding it, or,
// between windows (the payment dialog just gone, the sale window not yet given the focus by
// the window system), the owner's own. Without it nothing would take the focus back from the
// progress window, and the cashier's next keys would reach no window.
QPointer<QWidget> FpFocusBefore(QWidget* owner);

// Holds a receipt's progress window and deletes it on Close or when it goes out of scope
// (unless its owner took it along first), giving the focus back before it goes: a window
// manager would hand it to no window for a moment, or to none at all, the device's wait
// window taking none.
class FpProgress {
public:
    explicit FpProgress(QWidget* owner)
        : back_(FpFocusBefore(owner)), w_(TFpProdaja::Open(owner)) {}
    ~FpProgress() { Close(); }
    FpProgress(const FpProgress&) = delete;
    FpProgress& operator=(const FpProgress&) = delete;

    TFpProdaja* operator->() const { return w_; }
    TFpProdaja* get() const { return w_; }
    void Close();

private:
    QPointer<QWidget> back_;
    QPointer<TFpProdaja> w_;
};

}  // namespace vido
