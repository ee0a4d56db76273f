#pragma once
// A shown, active top-level window for focus tests, and a way to let queued events run.

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace vt {

inline void Pump(int ms = 20) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Create the children first, then Show().
struct FocusHost {
    QWidget window;
    FocusHost() { window.resize(400, 300); }
    void Show() {
        window.show();
        QApplication::setActiveWindow(&window);
        Pump(5);
    }
};

}  // namespace vt
