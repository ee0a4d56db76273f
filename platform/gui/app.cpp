/*
 * Keeps process-wide GUI state in file-scope globals: the main window and the running timers, both
 * held by QPointer so a destroyed object reads as null. Close and activate requests are queued
 * calls delivered by the event loop.
 */
#include "platform/gui/app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
QPointer<QWidget> g_appWindow;
// Ids come from a counter starting at 1 and are never reused, so 0 can mean no timer. Each entry
// is removed when its timer is destroyed, by any route.
QHash<int, QPointer<QTimer>> g_timers;
int g_nextTimer = 0;
}  // namespace

QWidget* AppWindow() { return g_appWindow; }

QWidget* SetAppWindow(QWidget* w) {
    QWidget* old = g_appWindow;
    g_appWindow = w;
    return old;
}

QWidget* SetAppFocus() { return QApplication::focusWidget(); }

QWidget* SetAppFocus(QWidget* w) {
    QWidget* old = QApplication::focusWidget();
    if (w) {
        if (QWidget* win = w->window(); win->isVisible()) win->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

void PostClose(QWidget* w) {
    if (w) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
}

void PostActivate(QAbstractButton* b) {
    if (b) QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
}

void PostPaint(QWidget* w) {
    if (w) w->update();
}

int SetTimerEvent(int hundredths, std::function<void()> action, QObject* context) {
    if (hundredths <= 0 || !action) return 0;
    // Parented to the context or to the application, so the timer dies with it; 50 hundredths give
    // a 500 ms interval.
    auto* t = new QTimer(context ? context : QCoreApplication::instance());
    t->setInterval(hundredths * 10);
    QObject::connect(t, &QTimer::timeout, t, std::move(action));
    int id = ++g_nextTimer;
    g_timers.insert(id, t);
    QObject::connect(t, &QObject::destroyed, [id] { g_timers.remove(id); });
    t->start();
    return id;
}

void StopTimerEvent(int id) {
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    QPointer<QTimer> t = it.value();
    g_timers.erase(it);
    if (t) {
        t->stop();
        t->deleteLater();
    }
}

void SetToolTipText(QWidget* w, const std::string& text) {
    if (w) w->setProperty("toolTipText", QString::fromStdString(text));
}

std::string ToolTipText(const QWidget* w) {
    if (!w) return {};
    QVariant v = w->property("toolTipText");
    return v.isValid() ? v.toString().toStdString() : std::string();
}

// Integer division drops the milliseconds below a hundredth: 45296789 ms gives 45296.78.
double Seconds() { return QTime::currentTime().msecsSinceStartOfDay() / 10 / 100.0; }

}  // namespace platform
