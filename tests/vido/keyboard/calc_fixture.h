#pragma once
// Driving the calculator from a test: its loop holds the test until it ends, so the test's
// steps run inside it once its window is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "tests/vido/controls/controls_host.h"
#include "vido/keyboard/tcalc.h"

namespace vt {

inline vido::TCalc* OpenCalc() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* calc = qobject_cast<vido::TCalc*>(w); calc && calc->isVisible()) return calc;
    return nullptr;
}

// Runs steps once the calculator's window is active; steps must end the calculator (a
// calculator left open is a failure and gets closed, so the test does not hang).
inline void WhenCalcOpens(std::function<void(vido::TCalc&)> steps) {
    QTimer::singleShot(0, [steps] {
        vido::TCalc* calc = OpenCalc();
        ASSERT_TRUE(calc) << "no calculator";
        // Activation arrives through the window system's queue.
        EXPECT_TRUE(QTest::qWaitFor([calc] { return QApplication::activeWindow() == calc; }));
        steps(*calc);
        // Bound to the window: gone once the calculator has ended.
        QTimer::singleShot(2000, calc, [calc] {
            ADD_FAILURE() << "the calculator is still open";
            calc->CloseClick();
        });
    });
}

// Typed where the focus is: "=" Enter, "#" Del, "<" Backspace, "!" F12, "^" Esc.
inline void TypeKeys(const std::string& keys) {
    for (char c : keys) {
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        ASSERT_TRUE(to) << "no focus";
        switch (c) {
            case '=': QTest::keyClick(to, Qt::Key_Return); break;
            case '#': QTest::keyClick(to, Qt::Key_Delete); break;
            case '<': QTest::keyClick(to, Qt::Key_Backspace); break;
            case '!': QTest::keyClick(to, Qt::Key_F12); break;
            case '^': QTest::keyClick(to, Qt::Key_Escape); break;
            default: QTest::keyClick(to, c);
        }
    }
}

// After the calculator: the window that got the focus back is active again.
inline QWidget* FocusAfter(QWidget* window) {
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        return nullptr;
    Pump(10);  // what the activation queued
    return QApplication::focusWidget();
}

inline std::string Display(vido::TCalc& calc) { return calc.oEdit->text().toStdString(); }
inline std::string Tape(vido::TCalc& calc) { return calc.oTrack->toPlainText().toStdString(); }

}  // namespace vt
