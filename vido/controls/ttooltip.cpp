/*
 * Tracks the pointer across the whole application so that one tooltip window shows at a time.
 * Start installs an event filter that keeps only the latest relevant event in last_ (a motion with
 * its part and positions, or any other input), and a 100 ms timer replays it through Pass. Pass
 * shows the tip once the pointer has rested on one part longer than nTipSensitivity seconds, or at
 * once when it moves onto a sibling within half a second of the last tip closing. Any other input
 * hides the tip and blocks the part whose tip was showing until motion comes from another part.
 * Each tip is a newly created TipWindow that is deleted when it hides.
 */
#include "vido/controls/ttooltip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"

namespace vido {

namespace {

// Code recorded for clicks, keys, the wheel and focus; Pass sends every code other than motion and
// paint to the branch that hides the tip.
constexpr int kOtherEvent = 1;  // any event that is neither motion nor paint

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The tip window: a frameless tool window that paints its text on the tooltip colours.
class TipWindow : public QWidget {
public:
    TipWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("vidoToolTip");
    }
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor bg = platform::ColorOf(platform::SYSCLR_INFOBACKGROUND);
        QColor fg = platform::ColorOf(platform::SYSCLR_INFOTEXT, true);
        p.fillRect(rect(), bg);
        p.setPen(fg);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(font());
        // The text starts 4 pixels in, with the point given y-up and converted against the
        // window's height.
        p.drawText(platform::ToQtPoint(QPoint(4, 4), height()), text);
    }
};

// A scroll area's viewport stands for the area itself (as a dialog's drawing area does).
QWidget* PartOf(QWidget* w) {
    if (auto* area =
            w->parentWidget() ? qobject_cast<QAbstractScrollArea*>(w->parentWidget()) : nullptr)
        if (area->viewport() == w) return area;
    return w;
}

}  // namespace

// Converts a y-up point inside part to a y-up point on the desktop; with no part, the point is
// returned unchanged.
QPoint CALCABSOLUTEPOSITION(QPoint pos, const QWidget* part) {
    if (!part) return pos;
    QPoint global = part->mapToGlobal(platform::ToQtPoint(pos, part->height()));
    return platform::FromQtPoint(global, platform::DesktopSize().height());
}

TToolTip::TToolTip(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
    // When no clock is given, times in seconds come from the steady clock.
    if (!clock_) clock_ = SteadySeconds;
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &TToolTip::Poll);
}

TToolTip::~TToolTip() {
    Stop();
    if (tip_) delete tip_.data();
}

void TToolTip::Start() {
    running_ = true;
    shown_ = false;
    lastMotion_.clear();
    lastMotionPos_.reset();
    restTimer_ = 0;
    // Resetting last_ keeps Poll from replaying an event recorded before an earlier Stop.
    last_ = Last{};
    qApp->installEventFilter(this);
    timer_.start();
}

void TToolTip::Stop() {
    running_ = false;
    timer_.stop();
    if (qApp) qApp->removeEventFilter(this);
    hideTip();
}

bool TToolTip::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == tip_) return false;
    switch (e->type()) {
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // A move that a child left unhandled reaches its parents too; the part under
            // the pointer is the deepest one, already published.
            if (QWidget* child = w->childAt(me->position().toPoint()); child && child->isVisible())
                break;
            QWidget* part = PartOf(w);
            QPoint local =
                part == w ? me->position().toPoint() : w->mapTo(part, me->position().toPoint());
            last_ = {platform::xbeM_Motion, platform::FromQtPoint(local, part->height()),
                     me->globalPosition().toPoint(), part};
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::FocusIn: last_ = {kOtherEvent, {}, {}, PartOf(w)}; break;
        default: break;
    }
    return false;
}

void TToolTip::Poll() {
    if (!running_) return;
    // last_ is replayed on every tick rather than consumed, so a pointer at rest keeps feeding the
    // same motion until the rest time passes.
    if (!last_.part) return;  // no event yet, or its part is gone
    Pass(last_.code, last_.pos, last_.part, last_.global);
}

void TToolTip::Pass(int code, QPoint pos, QWidget* part, QPoint globalPos) {
    if (!part) return;
    part = PartOf(part);
    // A blocked part ignores every event, motion included, until motion arrives from another part.
    if (part == blocked_) return;
    const double now = Now();

    if (code == platform::xbeM_Motion) {
        blocked_.clear();
        auto setMotion = [&] {
            lastMotion_ = part;
            lastMotionPos_ = pos;
            lastGlobal_ = globalPos;
            restTimer_ = now;
        };
        if (part == lastMotion_) {
            if (lastMotionPos_ == pos) {
                // With nTipSensitivity 0.5, the tip appears on the first tick more than 0.5 s
                // after the pointer stopped; the shown_ check in showTip keeps later ticks from
                // building a second window.
                if (now - restTimer_ > nTipSensitivity) showTip();
            } else {
                lastMotionPos_ = pos;
                lastGlobal_ = globalPos;
                restTimer_ = now;
            }
        } else if (lastTip_ && part != lastTip_ &&
                   part->parentWidget() == lastTip_->parentWidget()) {
            // Onto a sibling of the part whose tip was shown last: no new wait.
            hideTip();
            setMotion();
            // If the previous tip was still up, the hideTip above has just stamped lastTipTime_
            // with the current time, so the difference is 0 and the sibling's tip shows at once.
            if (lastTipTime_ && now - *lastTipTime_ <= 0.5) showTip();
        } else {
            setMotion();
            hideTip();
        }
    } else if (code == platform::xbeP_Paint) {
        // Neither a move nor a reason to hide.
    } else {
        // Input on the part whose tip was shown blocks that part, so the tip does not come back
        // while the pointer stays still there.
        if (part == lastTip_) blocked_ = part;
        lastMotion_.clear();
        hideTip();
    }
}

void TToolTip::showTip() {
    if (shown_ || !lastMotion_) return;
    DisplayToolTip(lastMotion_);
    // A tip without text keeps the 0x0 size from DisplayToolTip and is never shown, but it still
    // counts as shown so that it is not rebuilt on every tick.
    if (tip_ && tip_->width() > 0 && tip_->height() > 0) tip_->show();
    shown_ = true;
    lastTip_ = lastMotion_;
    blocked_.clear();
}

void TToolTip::hideTip() {
    if (!shown_) return;
    if (tip_) {
        tip_->hide();
        // The window is deleted, not just hidden, and DisplayToolTip creates a new one for each
        // tip.
        delete tip_.data();
    }
    tipText_.clear();
    shown_ = false;
    lastTipTime_ = Now();
}

void TToolTip::DisplayToolTip(QWidget* part) {
    // Lower-left corner 8 px right of and 30 px below the pointer; not kept on the screen.
    const int desktopH = platform::DesktopSize().height();
    QPoint abs = platform::FromQtPoint(lastGlobal_, desktopH);
    // A pointer at desktop (100, 500), y-up, gives a lower-left corner at (108, 470).
    QPoint bl(abs.x() + 8, abs.y() - 30);
    auto* w = new TipWindow;
    w->resize(0, 0);
    w->setProperty("bottomLeft", bl);
    tip_ = w;
    tipText_ = platform::ToolTipText(part);
    if (!tipText_.empty()) PaintTheTip(tipText_);
    platform::SetPos(w, bl);
}

void TToolTip::PaintTheTip(const std::string& text) {
    auto* w = static_cast<TipWindow*>(tip_.data());
    w->text = QString::fromStdString(text);
    // The window is the text's width plus 8 and the line height plus 4, leaving room for the
    // 4-pixel inset used by paintEvent.
    w->resize(platform::TextWidth(w->font(), w->text) + 8, platform::TextHeight(w->font()) + 4);
}

}  // namespace vido
