/*
 * Runs the sale window's loop through an event filter on the whole application. Every event passed
 * to it rechecks whether the window went or its ModalResult became -1. Key presses inside the
 * window go to the hotkey table, or, for search characters typed elsewhere, into the search field.
 * A busy flag held by BusyScope keeps keys out while an operation runs, its own dialogs included.
 */
#include "vido/shell/mainloop.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/gui/app.h"
#include "platform/gui/keys.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/hotkeys.h"
#include "vido/shell/tsalewindow.h"

namespace vido {

namespace {

// Clears a flag when the operation that set it returns or throws.
class BusyScope {
public:
    // The destructor clears the flag even when the operation throws, so the loop does not stay
    // deaf to keys afterwards.
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

TMainLoop::TMainLoop(TSaleWindow& window, QObject* parent)
    : QObject(parent), window_(window), widget_(window.Widget()) {
    // Installed on the application so that events for every child widget pass through here; the
    // destructor removes it again.
    qApp->installEventFilter(this);
}

TMainLoop::~TMainLoop() { qApp->removeEventFilter(this); }

void TMainLoop::Run() {
    // Checked before exec, so a window that has already ended never starts the loop.
    CheckEnd();
    if (!ended_) loop_.exec();
}

void TMainLoop::CheckEnd() {
    if (ended_) return;
    if (!widget_) {
        ended_ = true;
    } else {
        // nResult is copied on every check, so it holds the ModalResult seen when the loop quits.
        nResult = window_.ModalResult;
        ended_ = nResult == -1;
    }
    if (ended_) loop_.quit();
}

// A close request may be refused by the window; it has ended only when it is hidden.
void TMainLoop::QuitWhenClosed() {
    // Queued, so the check runs only after the close event has been handled and the window has had
    // its chance to refuse.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ended_) return;
            if (!widget_ || !widget_->isVisible()) {
                ended_ = true;
                loop_.quit();
            }
        },
        Qt::QueuedConnection);
}

bool TMainLoop::InWindow(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    // Compares the top-level window of the watched widget, so keys in any child of the sale window
    // count.
    return w && widget_ && w->window() == widget_;
}

bool TMainLoop::eventFilter(QObject* watched, QEvent* e) {
    if (ended_) return false;
    // Returns false so the window itself still receives the close and decides on it.
    if (e->type() == QEvent::Close && watched == widget_) {
        QuitWhenClosed();
        return false;
    }
    if (e->type() == QEvent::KeyPress && !busy_ && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget() && InWindow(watched)) {
        const bool taken = HandleKey(*static_cast<QKeyEvent*>(e));
        CheckEnd();
        return taken;
    }
    CheckEnd();
    return false;
}

bool TMainLoop::HandleKey(QKeyEvent& e) {
    const platform::KeyCode key = platform::KeyCodeOf(e);
    if (key.code == 0) return false;
    // Held as a QPointer because the hotkey's run may destroy the search field.
    QPointer<QWidget> search = window_.EdtPretraga();
    if (const HotKey* row = FindHotKey(key.code, key.isChar)) {
        BusyScope busy(busy_);
        if (row->clear) window_.ClearSearch();
        row->run(window_);
        if (row->refocus && widget_ && search && !search->hasFocus()) platform::SetAppFocus(search);
        return true;
    }
    // Keys not taken here go on to their widget as usual.
    if (!key.isChar || !IsSearchChar(key.code) || !search || search->hasFocus()) return false;
    // Typed elsewhere in the window: the character goes into the search field, once.
    BusyScope busy(busy_);
    platform::SetAppFocus(search);
    // The focus is moved first so the key lands in the field. busy_ is still set, so the resent
    // key passing this filter is not handled a second time.
    platform::SendKey(search, key.code, true);
    return true;
}

}  // namespace vido
