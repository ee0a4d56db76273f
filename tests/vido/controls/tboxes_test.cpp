// Frame boxes and the icon button.
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tboxrecessed.h"
#include "vido/controls/ticon.h"

using rt::Value;
using vido::PresParams;
using vido::TBoxGroup;
using vido::TBoxRecessed;
using vido::TIcon;

namespace {

// The widget's palette window colour, that is, its background.
QColor Bg(const QWidget* w) { return w->palette().color(QPalette::Window); }

// A press and a release at the same point, sent straight to the widget, with no mouse move between
// them.
void Click(QWidget* w, Qt::MouseButton button, QPoint at = {5, 5}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

}  // namespace

// The recessed box appends code 4 with colour -2 to the list it is given (size 1 becomes 2) and
// uses that colour as its background; recessed is sunken and raised is raised.
TEST(TBoxRecessed, AppendsItsBackgroundToTheCallersList) {
    PresParams pp{{vido::XBP_PP_COMPOUNDNAME, Value("8.Arial")}};
    TBoxRecessed box(nullptr, {0, 0}, {100, 40}, &pp);
    ASSERT_EQ(pp.size(), 2u);
    EXPECT_EQ(pp[1].code, 4);
    EXPECT_EQ(pp[1].value, Value(-2));
    EXPECT_EQ(Bg(&box), platform::ColorOf(-2));
    EXPECT_EQ(box.frameShadow(), QFrame::Sunken);
    vido::TBoxRaised raised;
    EXPECT_EQ(raised.frameShadow(), QFrame::Raised);
}

// Disable shows a hidden group again and disables its children so they cannot take focus; enabling
// the group enables them again.
TEST(TBoxGroup, DisableLocksTheChildrenAndShowsTheFrame) {
    vt::FocusHost host;
    auto* group = new TBoxGroup(&host.window, {10, 10}, {200, 100});
    group->setTitle("Firma");
    auto* field = new QLineEdit(group);
    host.Show();
    group->hide();
    group->Disable();
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(field->isEnabled());
    field->setFocus();
    EXPECT_FALSE(field->hasFocus());
    group->setEnabled(true);
    EXPECT_TRUE(field->isEnabled());
}

// The icon takes its colour from the nearest ancestor that has one, here the group's cyan through
// an uncoloured inner widget, over the red in its own list; ColorSelect 3 becomes 15, which is
// shown while the mouse is over the icon.
TEST(TIcon, ColoursFromTheNearestColouredAncestor) {
    vt::FocusHost host;
    auto* group = new TBoxGroup(&host.window, {10, 10}, {200, 100});
    platform::SetBackground(group, platform::CLR_CYAN);
    auto* inner = new QWidget(group);  // no colour of its own
    auto* icon =
        new TIcon(inner, {0, 0}, {32, 32}, {{vido::XBP_PP_BGCLR, Value(platform::CLR_RED)}});
    icon->ColorSelect = 3;
    icon->Caption = 120;
    icon->Create();
    EXPECT_EQ(platform::ColorOf(icon->ColorBg), platform::ColorOf(platform::CLR_CYAN));
    EXPECT_EQ(Bg(icon), platform::ColorOf(platform::CLR_CYAN));  // the red of the list is replaced
    EXPECT_EQ(icon->ColorSelect, 15);
    EXPECT_FALSE(icon->pixmap().isNull());

    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(icon, &enter);
    EXPECT_EQ(Bg(icon), platform::ColorOf(15));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(icon, &leave);
    EXPECT_EQ(Bg(icon), platform::ColorOf(platform::CLR_CYAN));

    // With no coloured ancestor, the application palette's window colour is used.
    TIcon top;  // nothing coloured above: the palette's window colour
    top.Create();
    EXPECT_EQ(platform::ColorOf(top.ColorBg), QApplication::palette().color(QPalette::Window));
}

// A right click does nothing; a left click at (10, 40) on the 48-high icon reports y = 48 - 1 - 40
// = 7.
TEST(TIcon, OnlyALeftClickActivates) {
    vt::FocusHost host;
    auto* before = new QLineEdit(&host.window);
    auto* icon = new TIcon(&host.window, {50, 50}, {48, 48});
    icon->Caption = 121;
    int runs = 0;
    QPoint at;
    icon->Activate = [&](QPoint p, TIcon*) {
        ++runs;
        at = p;
    };
    icon->Create();
    Click(icon, Qt::RightButton);
    EXPECT_EQ(runs, 0);
    Click(icon, Qt::LeftButton, {10, 40});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(at, QPoint(10, 7));  // y upwards from the bottom

    host.Show();
    before->setFocus();
    // Tab reaches the icon, yet Enter and Space do not activate it, and SetTabStop(false) takes it
    // out of focus altogether.
    platform::SendKey(before, platform::K_TAB);  // reaches the button by Tab
    vt::Pump(5);
    EXPECT_TRUE(icon->hasFocus());
    vt::SaveScreenshot(icon, "ticon_focus");
    for (int k : {platform::K_ENTER, platform::K_SPACE}) platform::SendKey(icon, k);
    EXPECT_EQ(runs, 1);

    icon->SetTabStop(false);
    EXPECT_EQ(icon->focusPolicy(), Qt::NoFocus);
}

// Activate fires only on a left release inside that follows a press inside; pressing, sliding out
// and releasing does nothing, and neither does a stray release.
TEST(TIcon, ActsOnReleaseInsideNotOnPress) {
    vt::FocusHost host;
    auto* icon = new TIcon(&host.window, {50, 50}, {48, 48});
    icon->Caption = 121;
    int runs = 0;
    icon->Activate = [&](QPoint, TIcon*) { ++runs; };
    icon->Create();
    host.Show();

    // Pressed, then slid off and released outside: nothing.
    QTest::mousePress(icon, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(runs, 0);
    QTest::mouseMove(icon, {120, 10});
    QTest::mouseRelease(icon, Qt::LeftButton, {}, {120, 10});
    EXPECT_EQ(runs, 0);

    // Pressed and released inside: one run, at the release.
    QTest::mousePress(icon, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(runs, 0);
    QTest::mouseRelease(icon, Qt::LeftButton, {}, {12, 12});
    EXPECT_EQ(runs, 1);

    // A release without a press inside (pressed elsewhere) does nothing either.
    QTest::mouseRelease(icon, Qt::LeftButton, {}, {12, 12});
    EXPECT_EQ(runs, 1);
}
