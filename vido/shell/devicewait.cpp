#include "vido/shell/devicewait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "relata/globals.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/controls/dialoglook.h"
#include "vido/shell/keptkeys.h"
#include "vido/shell/salekeys.h"

namespace vido {

struct DeviceWaitFrame {
    std::string what;
    long long limitMs = 0;
    QElapsedTimer since;
    // How long it may take from since on: its own limit or what the wait around it has left,
    // whichever ends first (0: no limit).
    long long boundMs = 0;
};

namespace {

using Frame = DeviceWaitFrame;

constexpr const char* kTitle = "Fiskalni uredjaj";
constexpr int kPauseStepMs = 10;
// How often a hand-over looks whether the window system has made the window active.
constexpr int kHandOverStepMs = 2;
// How often kept keys are looked at while something holds them back.
constexpr int kSettleEveryMs = 20;
// Between the window and the one it keeps clear of.
constexpr int kGap = 8;

// Marks a window whose keys belong to the window it is over.
constexpr const char* kKeysToOwner = "vidoKeysToOwner";
// Of keys dropped, the status line shows this many characters.
constexpr std::size_t kDroppedShown = 40;

// A key typed during a wait: the window it belongs to, what was on screen then.
struct KeptKey {
    std::unique_ptr<QEvent> event;
    QPointer<QWidget> window;  // null: no window had the focus
    QPointer<QWidget> modal;   // the modal window active then (null: none was)
    bool underModal = false;
    std::optional<long long> sale;  // the sale it was typed for, when its window holds sales
};

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool HasWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A key sent to a window of the window system: its top-level widget.
QWidget* WidgetOf(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
    if (auto* window = qobject_cast<QWindow*>(o))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w;
    return nullptr;
}

// The window a key typed in w belongs to: one that passes its keys on (a receipt's progress
// window) gives them to the window it is over.
QWidget* KeyWindow(QWidget* w) {
    QWidget* window = w ? w->window() : nullptr;
    while (window && window->property(kKeysToOwner).toBool() && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

SaleKeys* SaleKeysOf(QWidget* w) { return dynamic_cast<SaleKeys*>(w); }

// Title, then one label per line; a line without text is not shown.
class WaitWindow : public QWidget {
public:
    static constexpr int kLines = 4;
    using Lines = std::array<std::string, kLines>;

    WaitWindow()
        // It takes neither the focus nor the keys: they stay where the cashier left them.
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(DeviceWait::kName);
        setWindowTitle(kTitle);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        for (QLabel*& label : labels_) layout->addWidget(label = new QLabel(this));
        QFont bold = labels_[0]->font();
        bold.setBold(true);
        labels_[0]->setFont(bold);
    }

    // False when it says that already.
    bool Say(const Lines& lines) {
        if (lines == said_) return false;
        said_ = lines;
        for (int i = 0; i < kLines; ++i) {
            labels_[i]->setText(QString::fromStdString(lines[i]));
            labels_[i]->setHidden(lines[i].empty());
        }
        adjustSize();
        return true;
    }

private:
    std::array<QLabel*, kLines> labels_{};
    Lines said_;
};

// The wait bounded as it begins: by its own limit and by the time the wait around it (the
// one before it) has left, each bounding every wait inside it.
void Bound(Frame& f, const Frame* around) {
    f.boundMs = f.limitMs > 0 ? f.limitMs : 0;
    if (!around || around->boundMs <= 0) return;
    const long long left = std::max<long long>(1, around->boundMs - around->since.elapsed());
    f.boundMs = f.boundMs > 0 ? std::min(f.boundMs, left) : left;
}

class Waits : public QObject {
public:
    std::vector<Frame*> frames;
    // A wait no DeviceWait frames: since the first pulse after the device was last heard.
    bool silent = false;
    QElapsedTimer silence;
    std::string model, place;
    QPointer<QWidget> clearOf;

    static Waits& Get() {
        // Never destroyed: the program's last windows go before it would be.
        static Waits* waits = new Waits;
        return *waits;
    }

    void Pulse() {
        if (frames.empty() && !silent) {
            silent = true;
            silence.start();
        }
        // The wait going on now: a run of quick exchanges shows nothing.
        const qint64 waited = frames.empty() ? silence.elapsed() : frames.back()->since.elapsed();
        if (waited >= DeviceWait::kShowAfterMs) Show();
        Process();
        Settling();
    }

    // Windows paint and timers run; the cashier's input is kept (keys) or dropped (clicks).
    void Process() {
        if (!OnGuiThread()) return;
        const bool windows = HasWindows();
        if (windows && pulsing_++ == 0) {
            modalAtPulse_ = QApplication::activeModalWidget();
            Filtering();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (windows && --pulsing_ == 0) Filtering();
    }

    // The window up, saying what the waits say now.
    void Show() {
        if (!HasWindows() || !OnGuiThread()) return;
        const bool fresh = !window_;
        if (QWidget* active = QApplication::activeWindow(); active && active != window_.get())
            under_ = active;
        if (fresh) window_ = std::make_unique<WaitWindow>();
        if (!window_->Say(Lines()) && !fresh) return;
        Place();
        if (fresh) {
            window_->show();
            shown_.start();
            Filtering();
        }
        Settling();
    }
    // Says what the waits say now, when the window is up.
    void Retell() {
        if (window_) Show();
    }

    // The last wait is over. Its window goes at once, or once the program is back in an
    // event loop and it has been seen: the next wait of the same work goes on under it.
    void Ended(bool atOnce) {
        silent = false;
        if (!window_) return;
        // Keys typed while it was up are kept before a box of the caller's may take them.
        Process();
        if (atOnce) window_.reset();
        Filtering();
        Settling();
    }

    bool Kept() const { return !kept_.empty(); }

    void HandOver(QWidget* to) {
        if (!to || !HasWindows() || !OnGuiThread() || !to->window()->isVisible()) return;
        QPointer<QWidget> target(to);
        platform::SetAppFocus(to);
        QElapsedTimer waited;
        waited.start();
        while (target && QApplication::activeWindow() != target->window() &&
               waited.elapsed() < DeviceWait::kHandOverMs) {
            Process();
            QThread::msleep(kHandOverStepMs);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            // Keys typed before a box or question came up are for no part of it.
            if (!kept_.empty() && IsBox(watched, *e)) Drop();
            return false;
        }
        // A kept key on its way, and the keys the program sends while it acts on one (the
        // sale window hands a character to its search field): none is the cashier's typing.
        if (e == delivering_ || (delivering_ && !e->spontaneous())) return false;
        if (OnWaitWindow(watched) && PassOn(watched, e)) return true;
        // A window that came up meanwhile (a box of a timer's) is no part of the wait.
        const bool waiting = pulsing_ > 0 && QApplication::activeModalWidget() == modalAtPulse_;
        // Keys typed while others are kept go after them, never before.
        if (!waiting && kept_.empty()) return false;
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::InputMethod: Keep(watched, *e); return true;
            case QEvent::ShortcutOverride:
                // Taken by no shortcut: the key itself is kept.
                e->accept();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::TabletPress:
            case QEvent::TabletRelease: return waiting;
            default: return false;
        }
    }

private:
    Waits() {
        settle_.setInterval(kSettleEveryMs);
        // Posted, not run in the timer's own call: a kept key that opens a dialog runs the
        // dialog's event loop inside that call, where the timer would not fire again.
        connect(&settle_, &QTimer::timeout, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { Settle(); }, Qt::QueuedConnection);
        });
    }

    WaitWindow::Lines Lines() const {
        // What the innermost wait that says so awaits, and how long it may still take.
        const Frame* named = nullptr;
        for (auto it = frames.rbegin(); it != frames.rend() && !named; ++it)
            if (!(*it)->what.empty()) named = *it;
        const long long bound = frames.empty() ? 0 : frames.back()->boundMs;
        return {"Ceka se: " + (named ? named->what : std::string(DeviceWait::kAnswer)),
                model.empty() ? std::string() : "Uredjaj: " + model, place,
                bound > 0 ? DeviceWait::LimitText(bound) : std::string()};
    }

    // Centred on the screen; below (or above) the window it keeps clear of.
    void Place() {
        const QSize size = window_->frameGeometry().size().expandedTo(window_->sizeHint());
        const QSize desktop = platform::DesktopSize();
        QPoint pos = platform::CenterPos(size, desktop);
        if (clearOf && clearOf->isVisible()) {
            const QRect other = clearOf->frameGeometry();
            pos.setY(other.bottom() + kGap + size.height() <= desktop.height()
                         ? other.bottom() + kGap
                         : std::max(0, other.top() - kGap - size.height()));
        }
        window_->move(pos);
    }

    // A window manager may give the wait's window the keys all the same: they are the
    // window's it came up over.
    bool OnWaitWindow(QObject* watched) const {
        QWidget* w = WidgetOf(watched);
        return w && window_ && w->window() == window_.get();
    }
    QWidget* Under() const {
        if (!under_) return nullptr;
        return under_->focusWidget() ? under_->focusWidget() : under_.data();
    }
    // A key on the wait's window outside a wait, to the window under it; true when taken.
    bool PassOn(QObject* watched, QEvent* e) {
        const bool keeping =
            (pulsing_ > 0 && QApplication::activeModalWidget() == modalAtPulse_) || !kept_.empty();
        if (keeping) return false;  // kept as the window under it's (Keep)
        switch (e->type()) {
            case QEvent::ShortcutOverride: e->accept(); return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::InputMethod: {
                QWidget* to = Under();
                if (!to || to == WidgetOf(watched)) return true;
                QEvent* outer = delivering_;
                delivering_ = e;
                QCoreApplication::sendEvent(to, e);
                delivering_ = outer;
                return true;
            }
            default: return false;
        }
    }

    void Keep(QObject* watched, const QEvent& e) {
        KeptKey key;
        key.event.reset(e.clone());
        // The window the window system gave it to (or the widget it was sent to).
        QWidget* typedIn = OnWaitWindow(watched) ? Under() : WidgetOf(watched);
        key.window = KeyWindow(typedIn ? typedIn : QApplication::focusWidget());
        key.modal = QApplication::activeModalWidget();
        key.underModal = key.modal != nullptr;
        if (SaleKeys* sale = SaleKeysOf(key.window)) key.sale = sale->SaleTypedFor();
        kept_.push_back(std::move(key));
        Filtering();
        Settling();
    }

    // A window shown by the program (not the window system again) that takes the keys: not
    // the wait's own, a tip, or one whose keys go to the window it is over.
    bool IsBox(QObject* watched, const QEvent& e) const {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || e.spontaneous() || w == window_.get()) return false;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::ToolTip || type == Qt::Desktop || w->property(kKeysToOwner).toBool())
            return false;
        return std::none_of(kept_.begin(), kept_.end(),
                            [w](const KeptKey& k) { return k.window == w; });
    }

    KeptKeyFacts FactsOf(const KeptKey& key) const {
        KeptKeyFacts f;
        f.windowGone = !key.window || !key.window->isVisible();
        f.modalChanged =
            (key.underModal && !key.modal) || QApplication::activeModalWidget() != key.modal.data();
        if (SaleKeys* sale = SaleKeysOf(key.window); sale && key.sale) {
            f.forSale = true;
            f.typedFor = *key.sale;
            f.onScreen = sale->SaleOnScreen();
            f.closing = sale->SaleClosing();
        }
        return f;
    }

    // The focus of the moment when it is in the key's window, else that window's own.
    static QWidget* Receiver(const KeptKey& key) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == key.window) return focus;
        return key.window->focusWidget() ? key.window->focusWidget() : key.window.data();
    }

    // In the order typed, each to its window once nothing holds it back; those whose window,
    // sale or screen changed go nowhere, and the cashier is told.
    void Deliver() {
        std::vector<KeptKey> dropped;
        while (!kept_.empty() && pulsing_ == 0 && frames.empty()) {
            const KeptKeyFate fate = FateOf(FactsOf(kept_.front()));
            if (fate == KeptKeyFate::Hold) break;
            KeptKey key = std::move(kept_.front());
            kept_.pop_front();
            if (fate == KeptKeyFate::Drop) {
                dropped.push_back(std::move(key));
                continue;
            }
            Tell(dropped);  // before the key may open a box
            QEvent* outer = delivering_;
            delivering_ = key.event.get();
            QCoreApplication::sendEvent(Receiver(key), key.event.get());
            delivering_ = outer;
        }
        Tell(dropped);
    }

    // Every key kept: a box came up after they were typed.
    void Drop() {
        std::vector<KeptKey> dropped;
        while (!kept_.empty()) {
            dropped.push_back(std::move(kept_.front()));
            kept_.pop_front();
        }
        Tell(dropped);
    }

    // The window the dropped keys were for, or else the sale window on screen, shows what
    // they were.
    static void Tell(std::vector<KeptKey>& dropped) {
        std::vector<platform::KeyCode> typed;
        SaleKeys* to = nullptr;
        for (const KeptKey& k : dropped) {
            if (k.event->type() == QEvent::KeyPress)
                typed.push_back(platform::KeyCodeOf(static_cast<const QKeyEvent&>(*k.event)));
            if (!to && k.window) to = SaleKeysOf(k.window);
        }
        dropped.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!to && w->isVisible()) to = SaleKeysOf(w);
        const std::string text = TypedText(typed, kDroppedShown);
        if (to && !text.empty()) to->KeysDropped(text);
    }

    // The filter is up while a pulse runs, keys are kept or the window is up.
    void Filtering() {
        const bool wanted = HasWindows() && (pulsing_ > 0 || !kept_.empty() || window_);
        if (wanted == filtering_) return;
        filtering_ = wanted;
        if (wanted) qApp->installEventFilter(this);
        else qApp->removeEventFilter(this);
    }

    // Outside every pulse: the program is back in an event loop of its own (the main one, a
    // box's). A wait no frame holds is over then.
    void Settle() {
        if (pulsing_ > 0) return;
        if (frames.empty()) {
            silent = false;
            if (Seen()) window_.reset();
        }
        Deliver();
        Filtering();
        if (kept_.empty() && !window_ && !silent) settle_.stop();
    }

    void Settling() {
        if ((window_ || silent || !kept_.empty()) && !settle_.isActive() && OnGuiThread())
            settle_.start();
    }

    bool Seen() const { return !window_ || shown_.elapsed() >= DeviceWait::kShownAtLeastMs; }

    std::unique_ptr<WaitWindow> window_;
    QPointer<QWidget> under_;  // active while the window is up
    QElapsedTimer shown_;
    std::deque<KeptKey> kept_;
    int pulsing_ = 0;
    bool filtering_ = false;
    QEvent* delivering_ = nullptr;  // a kept key on its way
    QPointer<QWidget> modalAtPulse_;
    QTimer settle_;
};

}  // namespace

DeviceWait::DeviceWait(std::string what, long long limitMs) {
    if (!OnGuiThread()) return;
    frame_ = new Frame{std::move(what), limitMs, {}};
    frame_->since.start();
    Waits& waits = Waits::Get();
    Bound(*frame_, waits.frames.empty() ? nullptr : waits.frames.back());
    waits.frames.push_back(frame_);
    waits.Retell();
}

DeviceWait::~DeviceWait() { End(); }

void DeviceWait::EndNow() { Finish(true); }

void DeviceWait::End() { Finish(false); }

void DeviceWait::Then(std::string what, long long limitMs) {
    if (!frame_) return;
    frame_->what = std::move(what);
    frame_->limitMs = limitMs;
    frame_->since.restart();
    Waits& waits = Waits::Get();
    const auto at = std::find(waits.frames.begin(), waits.frames.end(), frame_);
    Bound(*frame_, at == waits.frames.begin() || at == waits.frames.end() ? nullptr : *(at - 1));
    waits.Retell();
}

void DeviceWait::Finish(bool atOnce) {
    if (!frame_) return;
    Waits& waits = Waits::Get();
    std::erase(waits.frames, frame_);
    delete frame_;
    frame_ = nullptr;
    if (waits.frames.empty()) waits.Ended(atOnce);
    else waits.Retell();
}

void DeviceWait::Pulse() {
    if (OnGuiThread()) Waits::Get().Pulse();
}

void DeviceWait::Heard() {
    if (!OnGuiThread()) return;
    Waits& waits = Waits::Get();
    if (waits.frames.empty()) waits.silent = false;
}

void DeviceWait::Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        Pulse();
        const qint64 left = ms - clock.elapsed();
        if (left > 0) QThread::msleep(std::min<qint64>(kPauseStepMs, left));
    }
}

void DeviceWait::Paint() {
    if (OnGuiThread()) Waits::Get().Process();
}

void DeviceWait::HandKeyboardTo(QWidget* to) { Waits::Get().HandOver(to); }

void DeviceWait::SetDevice(std::string model, std::string place) {
    Waits& waits = Waits::Get();
    waits.model = std::move(model);
    waits.place = std::move(place);
}

void DeviceWait::KeepClearOf(QWidget* window) { Waits::Get().clearOf = window; }

void DeviceWait::KeysToOwner(QWidget* window) {
    if (window) window->setProperty(kKeysToOwner, true);
}

bool DeviceWait::KeysKept() { return Waits::Get().Kept(); }

std::string DeviceWait::LimitText(long long limitMs) {
    const long long seconds = (limitMs + 999) / 1000;
    return "Ako uredjaj ne odgovara, ceka se najvise " + std::to_string(seconds) + " s.";
}

std::string FpModelName(const std::string& driverClass) {
    const std::string name = rt::AllTrim(driverClass);
    if (name.empty() || !oPg) return "";
    const std::string literal = relata::SqlTextLiteral(name);
    const std::string sql =
        "select naziv from moduli where tip='FP' and (upper(trim(klasa)) = upper(" + literal +
        ") or 'T' || upper(trim(klasa)) = upper(" + literal + ")) order by sifra limit 1;";
    if (!oPg->Exec(sql, false) || !oPg->Result) return "";
    return rt::AllTrim(oPg->Result->GetValue(0, 0));
}

}  // namespace vido
