/*
 * Runs the invalid-article alert as a nested event loop. KASASTOP disables the owner, shows a
 * frameless, application-modal TVidoStop in the centre of the screen and polls every 10 ms,
 * starting the tone and showing the icon once per 1000 ms beat and hiding the icon again 167 ms
 * later. An application-wide filter quits the loop on Shift+F10; the owner is then enabled again
 * and the earlier focus restored. The tone is the object installed with SetAlertTone, or
 * QApplication::beep when none is installed.
 */
#include "vido/sale/tvidostop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <memory>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"

namespace vido {

namespace {

constexpr int kBeatMs = 1000;
constexpr int kToneHz = 1000;
constexpr int kToneMs = 167;  // three eighteenths of a second
constexpr int kPollMs = 10;

class BeepTone : public AlertTone {
public:
    // Frequency and length are ignored, since the system beep has its own.
    void Start(int, int) override { QApplication::beep(); }
};

AlertTone*& InstalledTone() {
    static AlertTone* tone = nullptr;
    return tone;
}

// A null installed tone selects the BeepTone kept here.
AlertTone& CurrentTone() {
    static BeepTone beep;
    return InstalledTone() ? *InstalledTone() : beep;
}

// Ends the alert's loop on Shift+F10 and keeps that key from going anywhere.
class ShiftF10Filter : public QObject {
public:
    explicit ShiftF10Filter(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // ShortcutOverride is swallowed as well, so no shortcut bound to Shift+F10 fires while the
        // alert runs; only the KeyPress ends the loop.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (platform::KeyCodeOf(*k).code == platform::K_SH_F10) {
                if (e->type() == QEvent::KeyPress) loop_.quit();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop& loop_;
};

QLabel* MakeLabel(QWidget* parent, QPoint pos, QSize size) {
    auto* l = new QLabel(parent);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

}  // namespace

AlertTone* SetAlertTone(AlertTone* tone) {
    AlertTone* old = InstalledTone();
    InstalledTone() = tone;
    return old;
}

TVidoStop::TVidoStop(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner) {
    resize(kWidth, kHeight);
    setFont(platform::FontOf("8.Arial"));
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
}

TVidoStop* TVidoStop::Create() {
    Static1 = MakeLabel(this, {332, 40}, {72, 72});
    Static1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(72, 72));
    Static1->setAlignment(Qt::AlignCenter);
    Static2 = MakeLabel(this, {8, 40}, {320, 72});
    Static2->setText("Nevalidan artikal");
    Static2->setFont(platform::FontOf("24.Arial Black"));
    Static2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Static3 = MakeLabel(this, {8, 8}, {396, 20});
    Static3->setText("Shift + F10 za nastavak");
    Static3->setAlignment(Qt::AlignCenter);
    return this;
}

void KASASTOP(QWidget* owner) {
    // Guarded pointers mean that if the focused widget or the owner is deleted during the loop,
    // nothing is restored to it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> blocked = owner;
    if (blocked) blocked->setEnabled(false);

    auto alert = std::make_unique<TVidoStop>(owner);
    alert->Create();
    alert->Static1->hide();
    const QSize desk = platform::DesktopSize();
    alert->move((desk.width() - alert->width()) / 2, (desk.height() - alert->height()) / 2);
    alert->show();
    alert->activateWindow();
    alert->setFocus();

    QEventLoop loop;
    ShiftF10Filter filter(loop);
    // Because it is installed on the application, the filter sees keys sent to every widget, not
    // only to the alert.
    qApp->installEventFilter(&filter);
    QElapsedTimer lastBeep;
    lastBeep.start();
    QElapsedTimer toneOn;
    QTimer tick;
    tick.setInterval(kPollMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The icon goes off once 167 ms have passed since the tone started. The first beat comes
        // one full second after the alert opens.
        if (toneOn.isValid() && toneOn.elapsed() >= kToneMs) {
            alert->Static1->hide();
            toneOn.invalidate();
        }
        if (lastBeep.elapsed() >= kBeatMs) {
            alert->Static1->show();
            CurrentTone().Start(kToneHz, kToneMs);
            toneOn.start();
            lastBeep.restart();
        }
    });
    tick.start();
    // The call blocks here while events keep being processed; the locals captured by the lambda
    // stay alive because the timer stops before they go.
    loop.exec();
    tick.stop();
    qApp->removeEventFilter(&filter);

    // The alert closes before the owner is enabled, so activation goes to the owner's window.
    alert.reset();
    if (blocked) {
        blocked->setEnabled(true);
        blocked->window()->activateWindow();
    }
    if (focus) focus->setFocus();
}

}  // namespace vido
