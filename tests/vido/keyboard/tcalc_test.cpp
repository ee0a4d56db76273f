// The calculator's window and loop with real widgets and real key and mouse events: its
// parts, what F12, Esc and the close box hand to the target, buttons as keys, the tape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/keyboard/calc_fixture.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/teditnumber.h"
#include "vido/keyboard/kalkulator.h"
#include "vido/keyboard/tcalc.h"

namespace {

using vido::TCalc;

// A window with a numeric field, a line edit and a button, as the calculator's owner.
class CalcTest : public ::testing::Test {
protected:
    // The owner window gets a numeric field holding 7, a line edit holding "abc" and a button
    // counting clicks; the tests read these back to see what the calculator wrote into them or
    // kept from them.
    void SetUp() override {
        number = new vido::TEditNumber(&host.window, {10, 250}, {120, 20});
        number->Create();
        number->SetData(rt::Value(7));
        line = new QLineEdit(&host.window);
        line->setGeometry(10, 60, 120, 20);
        line->setText("abc");
        button = new QPushButton("ok", &host.window);
        button->setGeometry(10, 100, 60, 24);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        host.Show();
    }

    // The three widgets are children of host.window and go with it; the pointers here are never
    // deleted on their own.
    vt::FocusHost host;
    vido::TEditNumber* number = nullptr;
    QLineEdit* line = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

// Turns a layout position and size into the rectangle Qt reports, using the calculator's height,
// so the expected geometry follows its real size.
QRect InArea(const TCalc& calc, QPoint pos, QSize size) {
    return platform::ToQtRect(pos, size, calc.height());
}

// Checks title, size and placement, fonts and colors, then that the window is not modal and has a
// system menu but no minimize or maximize button.
TEST_F(CalcTest, WindowAndParts) {
    vt::WhenCalcOpens([&](TCalc& calc) {
        EXPECT_EQ(calc.windowTitle().toStdString(), "Kalkulator");
        // The window's size is its declared size less the dialog frame.
        EXPECT_EQ(calc.size(), TCalc::kSize - vido::TDlgEdt::kFrame);
        EXPECT_EQ(calc.pos(), platform::CenterPos(calc.size(), platform::DesktopSize()));
        EXPECT_EQ(calc.font().family(), platform::FallbackFamily("Arial"));
        EXPECT_EQ(calc.font().pointSizeF(), 8);
        EXPECT_FALSE(calc.isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(calc.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(calc.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(calc.windowFlags() & Qt::WindowSystemMenuHint);

        EXPECT_EQ(calc.oEdit->geometry(), InArea(calc, {8, 176}, {264, 36}));
        EXPECT_EQ(calc.oEdit->palette().color(QPalette::Window), platform::ColorOf(1));
        EXPECT_EQ(calc.oEdit->palette().color(QPalette::WindowText), platform::ColorOf(5));
        EXPECT_EQ(calc.oEdit->font().pointSizeF(), 18);
        EXPECT_TRUE(calc.oEdit->font().bold());
        EXPECT_EQ(calc.oEdit->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(calc.oEdit->text(), "");

        struct Row {
            QPushButton* button;
            const char* caption;
            QPoint pos;
            QSize size;
        };
        const Row rows[] = {
            {calc.oPb0, "0", {144, 8}, {64, 32}},
            {calc.oPb1, "1", {144, 40}, {32, 32}},
            {calc.oPb2, "2", {176, 40}, {32, 32}},
            {calc.oPb3, "3", {208, 40}, {32, 32}},
            {calc.oPb4, "4", {144, 72}, {32, 32}},
            {calc.oPb5, "5", {176, 72}, {32, 32}},
            {calc.oPb6, "6", {208, 72}, {32, 32}},
            {calc.oPb7, "7", {144, 104}, {32, 32}},
            {calc.oPb8, "8", {176, 104}, {32, 32}},
            {calc.oPb9, "9", {208, 104}, {32, 32}},
            {calc.oPbDec, ".", {208, 8}, {32, 32}},
            {calc.oPbMinus, "-", {240, 136}, {32, 32}},
            {calc.oPbPlus, "+", {240, 72}, {32, 64}},
            {calc.oPbDevide, "/", {176, 136}, {32, 32}},
            {calc.oPbMultiplay, "*", {208, 136}, {32, 32}},
            {calc.oPbEqval, "=", {240, 8}, {32, 64}},
            {calc.oPbClear, "C", {144, 136}, {32, 32}},
        };
        // Qt lists a widget's children in the order they were added, so this checks creation
        // order: display, the 17 buttons in the rows' order, then the tape.
        std::vector<QObject*> order = {calc.oEdit};
        for (const Row& r : rows) {
            ASSERT_TRUE(r.button) << r.caption;
            order.push_back(r.button);
            EXPECT_EQ(r.button->text().toStdString(), r.caption);
            EXPECT_EQ(r.button->geometry(), InArea(calc, r.pos, r.size)) << r.caption;
            EXPECT_EQ(r.button->font().pointSizeF(), 18) << r.caption;
            EXPECT_FALSE(r.button->font().bold()) << r.caption;
            EXPECT_EQ(r.button->palette().color(QPalette::Button), platform::ColorOf(-40));
            EXPECT_EQ(r.button->palette().color(QPalette::ButtonText),
                      platform::ColorOf(-58, true));
            EXPECT_TRUE(r.button->focusPolicy() & Qt::TabFocus) << r.caption;
        }
        order.push_back(calc.oTrack);
        std::vector<QObject*> made;
        for (QObject* child : calc.children())
            if (child->isWidgetType()) made.push_back(child);
        EXPECT_EQ(made, order);

        EXPECT_EQ(calc.oTrack->geometry(), InArea(calc, {8, 8}, {135, 160}));
        // The tape is editable; TheTapeKeepsWhatWasTypedIntoIt relies on typing into it.
        EXPECT_FALSE(calc.oTrack->isReadOnly());
        EXPECT_EQ(calc.oTrack->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(calc.oTrack->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(calc.oTrack->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(calc.oTrack->palette().color(QPalette::Base), platform::ColorOf(1));
        EXPECT_EQ(calc.oTrack->font().family(), platform::FallbackFamily("Courier New"));
        // Esc ends the calculator, which lets the KALKULATOR call below return.
        vt::TypeKeys("^");
    });
    // KALKULATOR runs the calculator's own loop and returns only once it ends, so the steps queued
    // above run inside that call.
    vido::KALKULATOR(&host.window, nullptr);
    EXPECT_EQ(vt::OpenCalc(), nullptr);
    EXPECT_EQ(vt::FocusAfter(&host.window), &host.window);  // no target: the owner
}

TEST_F(CalcTest, WhatTheTargetGetsByEnding) {
    enum Target { Number, Line, None };
    struct Row {
        const char* name;
        std::string keys;
        Target target;
        bool closeBox;   // end by the window's close request after the keys
        double written;  // the numeric field's value afterwards (7 before)
    };
    const Row rows[] = {
        {"F12 after equals", "12+3=!", Number, false, 15},
        {"F12 right after an operator", "12+!", Number, false, 0},
        {"F12 during the second operand", "5+3!", Number, false, 3},
        {"F12 writes the rounded result", "2/3=!", Number, false, 0.67},
        {"F12 with a negative result", "-5=!", Number, false, -5},
        {"Esc writes nothing", "12+3=^", Number, false, 7},
        {"the close box writes nothing", "12+3=", Number, true, 7},
        {"a line edit gets nothing", "12+3=!", Line, false, 7},
        {"no target", "12!", None, false, 7},
    };
    for (const Row& r : rows) {
        // Reset each row so that a row which writes nothing reads 7.
        number->SetData(rt::Value(7));
        // The target is focused before the call and also passed to KALKULATOR.
        QWidget* target = r.target == Number ? static_cast<QWidget*>(number)
                          : r.target == Line ? static_cast<QWidget*>(line)
                                             : nullptr;
        if (target) target->setFocus();
        vt::WhenCalcOpens([&](TCalc& calc) {
            vt::TypeKeys(r.keys);
            if (r.closeBox) {
                calc.close();  // as the title bar's button asks
                EXPECT_TRUE(calc.isVisible()) << r.name << ": the loop ends it, not the box";
            }
        });
        vido::KALKULATOR(&host.window, target);
        EXPECT_EQ(vt::OpenCalc(), nullptr) << r.name;
        // From the rows: an empty entry after an operator writes 0, 2/3 writes its rounded 0.67;
        // Esc, the close box, a line-edit target and no target leave 7.
        EXPECT_DOUBLE_EQ(number->GetData().value(), r.written) << r.name;
        EXPECT_EQ(line->text().toStdString(), "abc") << r.name;
        // The numeric field, when it was the target, gets the focus back; in every other row the
        // window itself does, even when the line edit was the target.
        QWidget* focused = r.target == Number ? static_cast<QWidget*>(number) : &host.window;
        EXPECT_EQ(vt::FocusAfter(&host.window), focused) << r.name;
    }
}

TEST_F(CalcTest, EveryButtonPostsTheKeyOfItsCaption) {
    // The same calculations by keys and by buttons give the same display and tape.
    struct Row {
        std::string keys;
        // Pointers to members name the buttons before any calculator exists; calc.*b picks the
        // button of the calculator open in that run.
        std::vector<QPushButton * TCalc::*> buttons;
    };
    const Row rows[] = {
        {"12+3=", {&TCalc::oPb1, &TCalc::oPb2, &TCalc::oPbPlus, &TCalc::oPb3, &TCalc::oPbEqval}},
        {"4567.89",
         {&TCalc::oPb4, &TCalc::oPb5, &TCalc::oPb6, &TCalc::oPb7, &TCalc::oPbDec, &TCalc::oPb8,
          &TCalc::oPb9}},
        {"9#0-6=",
         {&TCalc::oPb9, &TCalc::oPbClear, &TCalc::oPb0, &TCalc::oPbMinus, &TCalc::oPb6,
          &TCalc::oPbEqval}},
        {"6*2/4=",
         {&TCalc::oPb6, &TCalc::oPbMultiplay, &TCalc::oPb2, &TCalc::oPbDevide, &TCalc::oPb4,
          &TCalc::oPbEqval}},
    };
    // Each row runs the calculator twice, first by keys and then by clicks, and compares the
    // display and tape of the two runs.
    for (const Row& r : rows) {
        // Index 0 holds the display and 1 the tape; they are filled inside the steps and compared
        // after KALKULATOR has returned.
        std::string byKeys[2], byButtons[2];
        vt::WhenCalcOpens([&](TCalc& calc) {
            vt::TypeKeys(r.keys);
            byKeys[0] = vt::Display(calc);
            byKeys[1] = vt::Tape(calc);
            vt::TypeKeys("^");
        });
        vido::KALKULATOR(&host.window, nullptr);
        vt::WhenCalcOpens([&](TCalc& calc) {
            for (QPushButton* TCalc::*b : r.buttons) {
                QTest::mouseClick(calc.*b, Qt::LeftButton);
                // The click posts its caption's key; pumping lets it arrive before the focus is
                // checked and before the next click.
                vt::Pump(5);
                EXPECT_TRUE(calc.oEdit->hasFocus()) << r.keys << ": the focus is on the display";
            }
            byButtons[0] = vt::Display(calc);
            byButtons[1] = vt::Tape(calc);
            vt::TypeKeys("^");
        });
        vido::KALKULATOR(&host.window, nullptr);
        // Keeps two runs that both leave an empty display from passing by matching each other.
        EXPECT_FALSE(byKeys[0].empty()) << r.keys;
        EXPECT_EQ(byButtons[0], byKeys[0]) << r.keys;
        EXPECT_EQ(byButtons[1], byKeys[1]) << r.keys;
    }
}

TEST_F(CalcTest, TheTapeKeepsWhatWasTypedIntoIt) {
    vt::WhenCalcOpens([&](TCalc& calc) {
        // A click on the tape's viewport puts the focus into the tape.
        QTest::mouseClick(calc.oTrack->viewport(), Qt::LeftButton);
        ASSERT_TRUE(calc.oTrack->hasFocus());
        vt::TypeKeys("x");  // into the tape; no calculator key
        // The x stays in the tape, yet the focus has moved to the display.
        EXPECT_TRUE(calc.oEdit->hasFocus());
        EXPECT_EQ(vt::Tape(calc), "x");
        vt::TypeKeys("12+3=");
        const std::string b9(9, ' ');
        // The calculation's lines follow the x with no line break before them, each ending in a
        // newline.
        EXPECT_EQ(vt::Tape(calc), "x" + b9 + "12.00+\n" + b9 + " 3.00 \n" + b9 + "15.00=\n \n");
        EXPECT_EQ(vt::Display(calc), b9 + "15.00");
        // A digit typed into the tape is a calculator key as well.
        QTest::mouseClick(calc.oTrack->viewport(), Qt::LeftButton);
        // The click may leave the cursor anywhere; moved to the end, the 4 lands after the last
        // line, as the check below expects.
        calc.oTrack->moveCursor(QTextCursor::End);
        vt::TypeKeys("4");
        // The same 4 goes into the tape and onto the result: 15.00 becomes 15.004.
        EXPECT_EQ(vt::Display(calc), b9 + "15.004");
        EXPECT_EQ(vt::Tape(calc).substr(vt::Tape(calc).size() - 4), "\n \n4");
        // The view follows the tape's end.
        vt::TypeKeys("+1+1+1+1+1+1+1+1+1+1+1+1+1+1=");
        EXPECT_GT(calc.oTrack->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(calc.oTrack->viewport()->rect().contains(calc.oTrack->cursorRect()));
        EXPECT_EQ(calc.oTrack->textCursor().position(), calc.oTrack->toPlainText().size());
        QTest::mouseClick(calc.oTrack->viewport(), Qt::LeftButton);
        vt::TypeKeys("^");  // Esc in the tape ends as well
    });
    vido::KALKULATOR(&host.window, nullptr);
    EXPECT_EQ(vt::OpenCalc(), nullptr);
}

TEST_F(CalcTest, OtherWindowsKeepTheirClicksButNotTheirKeys) {
    // The calculator is not modal: clicks still reach the window below, while keys typed there go
    // to the calculator.
    vt::WhenCalcOpens([&](TCalc& calc) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);  // the window below still acts on the mouse
        platform::SetAppFocus(line);
        ASSERT_EQ(vt::FocusAfter(&host.window), line);
        // The line edit has the focus, yet the 7 goes to the calculator and the focus moves back
        // to its display.
        vt::TypeKeys("7");
        EXPECT_EQ(line->text().toStdString(), "abc");  // the key went to the calculator
        EXPECT_EQ(vt::Display(calc), "7");
        EXPECT_EQ(vt::FocusAfter(&calc), calc.oEdit);
        platform::SetAppFocus(line);
        ASSERT_EQ(vt::FocusAfter(&host.window), line);
        vt::TypeKeys("^");  // Esc meant for another window does not end it
        EXPECT_EQ(vt::Display(calc), "7");
        // With the focus back in the calculator, Esc ends it; otherwise the run would wait for the
        // two-second failure WhenCalcOpens sets.
        platform::SetAppFocus(&calc);
        vt::FocusAfter(&calc);
        vt::TypeKeys("^");
    });
    vido::KALKULATOR(&host.window, nullptr);
    EXPECT_EQ(vt::OpenCalc(), nullptr);
}

TEST_F(CalcTest, Screenshot) {
    vt::WhenCalcOpens([&](TCalc& calc) {
        // The keys change decimals from 2 to 3 after the first result and then through 4 and 0 to
        // 1, so the image shows a tape written at several settings.
        vt::TypeKeys("1250.5+349.5=D*3=DDD1234567.8+5=");
        EXPECT_FALSE(vt::SaveScreenshot(&calc, "calculator").isEmpty());
        vt::TypeKeys("^");
    });
    vido::KALKULATOR(&host.window, nullptr);
}

}  // namespace
