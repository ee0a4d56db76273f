#pragma once
// Watches the device wait's window while it lives: every time it was shown, when (ms since
// the watch began), for how long, and what it said then. Event-driven: a window shown and
// gone between two looks is seen all the same.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

#include "vido/shell/devicewait.h"

namespace vt {

class WaitWatch : public QObject {
public:
    struct Shown {
        qint64 atMs = 0;
        qint64 goneMs = -1;  // -1 while it is up
        std::string text;    // title and the lines shown, "|"-joined
    };

    WaitWatch() {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~WaitWatch() override { qApp->removeEventFilter(this); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    const std::vector<Shown>& Shows() const { return shows_; }
    qint64 ElapsedMs() const { return clock_.elapsed(); }
    // How long it was up in all, ms.
    qint64 UpMs() const {
        qint64 up = 0;
        for (const Shown& s : shows_) up += (s.goneMs < 0 ? clock_.elapsed() : s.goneMs) - s.atMs;
        return up;
    }

    // The window while it is up; null when it is not.
    static QWidget* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == vido::DeviceWait::kName && w->isVisible()) return w;
        return nullptr;
    }
    // Its title and lines shown, "|"-joined; "none" for no window.
    static std::string Text(QWidget* w = Window()) {
        if (!w) return "none";
        std::string text = w->windowTitle().toStdString();
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (!l->isHidden()) text += "|" + l->text().toStdString();
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWidgetType() || watched->objectName() != vido::DeviceWait::kName)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Show && w->isWindow()) {
            shows_.push_back({clock_.elapsed(), -1, Text(w)});
            QObject::connect(w, &QObject::destroyed, this, [this] { Gone(); });
        } else if (e->type() == QEvent::Hide && w->isWindow()) {
            Gone();
        }
        return false;
    }

private:
    void Gone() {
        if (!shows_.empty() && shows_.back().goneMs < 0) shows_.back().goneMs = clock_.elapsed();
    }

    QElapsedTimer clock_;
    std::vector<Shown> shows_;
};

}  // namespace vt
