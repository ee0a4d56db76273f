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

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/geometry.h"
#include "relata/globals.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/controls/dialoglook.h"

namespace vido {

struct DeviceWaitFrame {
    std::string what;
    long long limitMs = 0;
    QElapsedTimer since;
};

namespace {

using Frame = DeviceWaitFrame;

constexpr const char* kTitle = "Fiskalni uredjaj";
constexpr int kPauseStepMs = 10;
// How often kept keys are looked at while something holds them back.
constexpr int kSettleEveryMs = 20;
// Between the window and the one it keeps clear of.
constexpr int kGap = 8;

// A key typed during a wait, with the modal windows that were up then: it goes to one of
// them or to no modal window at all, never to one that came up after it was typed.
struct KeptKey {
    std::unique_ptr<QEvent> event;
    QPointer<QObject> typedAt;  // had the focus when it was typed
    // Its window's owners, nearest first: a window that goes meanwhile (a receipt's progress
    // window) leaves its keys to the window it was over.
    std::vector<QPointer<QWidget>> owners;
    std::vector<QPointer<QWidget>> modals;
};

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool HasWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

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
            qApp->installEventFilter(this);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (windows && --pulsing_ == 0) qApp->removeEventFilter(this);
    }

    // The window up, saying what the waits say now.
    void Show() {
        if (!HasWindows() || !OnGuiThread()) return;
        const bool fresh = !window_;
        if (fresh) window_ = std::make_unique<WaitWindow>();
        if (!window_->Say(Lines()) && !fresh) return;
        Place();
        if (fresh) {
            window_->show();
            shown_.start();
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
        Settling();
    }

    bool Kept() const { return !kept_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A window that came up meanwhile (a box of a timer's) is no part of the wait.
        if (pulsing_ == 0 || QApplication::activeModalWidget() != modalAtPulse_) return false;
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
            case QEvent::TabletRelease: return true;
            default: return false;
        }
    }

private:
    Waits() {
        settle_.setInterval(kSettleEveryMs);
        connect(&settle_, &QTimer::timeout, this, [this] { Settle(); });
    }

    WaitWindow::Lines Lines() const {
        // What the innermost wait that says so awaits; the longest the outermost wait that
        // has a limit may take, which bounds all the waits inside it.
        const Frame* named = nullptr;
        for (auto it = frames.rbegin(); it != frames.rend() && !named; ++it)
            if (!(*it)->what.empty()) named = *it;
        long long limit = 0;
        for (auto it = frames.begin(); it != frames.end() && limit == 0; ++it)
            limit = (*it)->limitMs;
        return {"Ceka se: " + (named ? named->what : std::string(DeviceWait::kAnswer)),
                model.empty() ? std::string() : "Uredjaj: " + model, place,
                limit > 0 ? DeviceWait::LimitText(limit) : std::string()};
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

    void Keep(QObject* watched, const QEvent& e) {
        KeptKey key;
        key.event.reset(e.clone());
        QWidget* focus = QApplication::focusWidget();
        key.typedAt = focus ? static_cast<QObject*>(focus) : watched;
        QWidget* typedIn = focus ? focus : qobject_cast<QWidget*>(watched);
        for (QWidget* w = typedIn ? typedIn->window()->parentWidget() : nullptr; w;
             w = w->window()->parentWidget())
            key.owners.emplace_back(w->window());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) key.modals.emplace_back(w);
        kept_.push_back(std::move(key));
        Settling();
    }

    bool Deliverable(const KeptKey& key) const {
        if (pulsing_ > 0 || !frames.empty()) return false;
        QWidget* modal = QApplication::activeModalWidget();
        return !modal || std::any_of(key.modals.begin(), key.modals.end(),
                                     [modal](const QPointer<QWidget>& m) { return m == modal; });
    }

    // The focus of the moment; between windows (one gone, the next not yet given the focus by
    // the window system), where it was typed or the window that one was over.
    static QObject* Receiver(const KeptKey& key) {
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        if (QWidget* active = QApplication::activeWindow()) return active;
        const auto* typedAt = qobject_cast<const QWidget*>(key.typedAt.data());
        if (key.typedAt && (!typedAt || typedAt->isVisible())) return key.typedAt;
        for (const QPointer<QWidget>& owner : key.owners)
            if (owner && owner->isVisible())
                return owner->focusWidget() ? owner->focusWidget() : owner.data();
        return nullptr;
    }

    // In the order typed, each to the focus of that moment: a key that opens a window sends
    // the next ones there only when that window was up before they were typed.
    void Deliver() {
        while (!kept_.empty() && Deliverable(kept_.front())) {
            KeptKey key = std::move(kept_.front());
            kept_.pop_front();
            QObject* to = Receiver(key);
            if (to) QCoreApplication::sendEvent(to, key.event.get());
        }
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
        if (kept_.empty() && !window_ && !silent) settle_.stop();
    }

    void Settling() {
        if ((window_ || silent || !kept_.empty()) && !settle_.isActive() && OnGuiThread())
            settle_.start();
    }

    bool Seen() const { return !window_ || shown_.elapsed() >= DeviceWait::kShownAtLeastMs; }

    std::unique_ptr<WaitWindow> window_;
    QElapsedTimer shown_;
    std::deque<KeptKey> kept_;
    int pulsing_ = 0;
    QPointer<QWidget> modalAtPulse_;
    QTimer settle_;
};

}  // namespace

DeviceWait::DeviceWait(std::string what, long long limitMs) {
    if (!OnGuiThread()) return;
    frame_ = new Frame{std::move(what), limitMs, {}};
    frame_->since.start();
    Waits& waits = Waits::Get();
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
    Waits::Get().Retell();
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

void DeviceWait::SetDevice(std::string model, std::string place) {
    Waits& waits = Waits::Get();
    waits.model = std::move(model);
    waits.place = std::move(place);
}

void DeviceWait::KeepClearOf(QWidget* window) { Waits::Get().clearOf = window; }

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
