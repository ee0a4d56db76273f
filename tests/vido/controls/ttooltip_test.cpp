// The tooltip: its state machine on a fake clock, then a real offscreen run.
#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "tests/support/screenshot.h"
#include "vido/controls/ttooltip.h"

using platform::xbeM_Motion;
using platform::xbeP_Paint;

namespace {

constexpr int kClick = 1048577;  // any event that is not motion or paint

// Two sibling buttons in one group, a third part under another parent.
struct Parts {
    QWidget window;
    QWidget group{&window};
    QPushButton a{"A", &group};
    QPushButton b{"B", &group};
    QWidget other{&window};
    QPushButton c{"C", &other};
    Parts() {
        window.resize(300, 200);
        platform::SetToolTipText(&a, "Brzo placanje gotovinom");
        platform::SetToolTipText(&b, "Brzo placanje cekom");
        platform::SetToolTipText(&c, "Odjava kasira");
    }
};

// Whole tenths of a second, so sums of 0.1 s steps stay exact.
struct FakeClock {
    long tenths = 10000;
    void Add(double seconds) { tenths += std::lround(seconds * 10); }
    vido::TToolTip::Clock fn() {
        return [this] { return tenths / 10.0; };
    }
};

// The parts and a tooltip on a fake clock.
struct Scene {
    Parts p;
    FakeClock clk;
    vido::TToolTip t{clk.fn()};

    // One motion over part, after the given wait.
    void Move(QWidget* part, QPoint pos, double after = 0) {
        clk.Add(after);
        t.Pass(xbeM_Motion, pos, part, {});
    }
    // Passes every 0.1 s over one event, as the timer does while the pointer rests.
    void Rest(QWidget* part, QPoint pos, double seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5); ++i) Move(part, pos, 0.1);
    }
    // Arrives on part at (5, 5) and rests there.
    void Hover(QWidget* part, double seconds) {
        Move(part, {5, 5});
        Rest(part, {5, 5}, seconds);
    }
};

// Test names stay TToolTip.*: the fixture carries the class's name.
class TToolTip : public ::testing::Test, protected Scene {};

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MoveMouse(QWidget* w, QPoint local) {
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(TToolTip, ShowsAfterMoreThanOneSecondAtRest) {
    Move(&p.a, {5, 5});  // first seen here: the rest timer starts
    Move(&p.a, {5, 5}, 1.0);
    EXPECT_FALSE(t.lTipIsShown());  // exactly one second: not yet
    Move(&p.a, {5, 5}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastTipXBP(), &p.a);
    EXPECT_EQ(t.TipText(), "Brzo placanje gotovinom");
}

TEST_F(TToolTip, MovingWithinThePartRestartsTheWaitAndKeepsATip) {
    Hover(&p.a, 0.8);
    Move(&p.a, {6, 5});  // moved: wait again
    Rest(&p.a, {6, 5}, 1.0);
    EXPECT_FALSE(t.lTipIsShown());
    Rest(&p.a, {6, 5}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
    Move(&p.a, {9, 9});
    EXPECT_TRUE(t.lTipIsShown());
}

TEST_F(TToolTip, SiblingShowsAtOnceOtherParentWaits) {
    Hover(&p.a, 1.1);
    ASSERT_TRUE(t.lTipIsShown());

    Move(&p.b, {3, 3}, 0.1);  // sibling
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastTipXBP(), &p.b);
    EXPECT_EQ(t.TipText(), "Brzo placanje cekom");

    Move(&p.c, {3, 3}, 0.1);  // another parent
    EXPECT_FALSE(t.lTipIsShown());
    Rest(&p.c, {3, 3}, 1.0);
    EXPECT_FALSE(t.lTipIsShown());
    Rest(&p.c, {3, 3}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
}

TEST_F(TToolTip, SiblingWithinHalfASecondOfHidingShowsAtOnce) {
    for (double gap : {0.4, 0.7}) {
        Scene s;
        s.Hover(&s.p.a, 1.1);
        s.Move(&s.p.window, {1, 1}, 0.1);  // leaves for the window: hidden
        ASSERT_FALSE(s.t.lTipIsShown());
        s.Move(&s.p.b, {2, 2}, gap);
        EXPECT_EQ(s.t.lTipIsShown(), gap <= 0.5) << gap;
    }
}

TEST_F(TToolTip, ClickBlocksThePartUntilThePointerVisitsAnother) {
    Hover(&p.a, 1.1);
    ASSERT_TRUE(t.lTipIsShown());

    clk.Add(0.1);
    t.Pass(kClick, {}, &p.a, {});
    EXPECT_FALSE(t.lTipIsShown());
    EXPECT_EQ(t.oBlockedXBP(), &p.a);
    EXPECT_EQ(t.oLastMotionXBP(), nullptr);
    Hover(&p.a, 2.0);
    EXPECT_FALSE(t.lTipIsShown());

    Move(&p.window, {1, 1}, 1);  // long after the hide, so no instant tip
    EXPECT_EQ(t.oBlockedXBP(), nullptr);
    Move(&p.a, {5, 5}, 0.1);
    Rest(&p.a, {5, 5}, 1.1);
    EXPECT_TRUE(t.lTipIsShown());
}

TEST_F(TToolTip, PaintChangesNothing) {
    Hover(&p.a, 1.1);
    ASSERT_TRUE(t.lTipIsShown());
    t.Pass(xbeP_Paint, {}, &p.c, {});
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastMotionXBP(), &p.a);

    vido::TToolTip u(clk.fn());
    u.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    clk.Add(2);
    u.Pass(xbeP_Paint, {}, &p.a, {});
    EXPECT_FALSE(u.lTipIsShown());  // a paint is not a pass at rest
    u.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    EXPECT_TRUE(u.lTipIsShown());
}

TEST_F(TToolTip, PartWithoutTextGetsAnEmptyTipThatCountsAsShown) {
    platform::SetToolTipText(&p.a, "");
    Hover(&p.a, 1.1);
    EXPECT_TRUE(t.lTipIsShown());
    ASSERT_NE(t.oTip(), nullptr);
    EXPECT_EQ(t.oTip()->size(), QSize(0, 0));
    Move(&p.b, {5, 5}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.TipText(), "Brzo placanje cekom");
}

TEST_F(TToolTip, ScrollAreaViewportStandsForTheArea) {
    QScrollArea area;
    platform::SetToolTipText(&area, "Lista");
    Hover(area.viewport(), 1.1);
    EXPECT_EQ(t.oLastTipXBP(), &area);
    EXPECT_EQ(t.TipText(), "Lista");
}

TEST_F(TToolTip, TipLiesRightOfAndBelowThePointerEvenPastTheEdge) {
    const QSize d = platform::DesktopSize();
    QPoint global(d.width() - 3, d.height() - 2);  // near the lower-right corner
    t.Pass(xbeM_Motion, {5, 5}, &p.a, global);
    clk.Add(1.1);
    t.Pass(xbeM_Motion, {5, 5}, &p.a, global);
    ASSERT_TRUE(t.lTipIsShown());
    QWidget* tip = t.oTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->x(), global.x() + 8);
    EXPECT_EQ(tip->y() + tip->height() - 1, global.y() + 30);  // bottom row 30 px lower
    EXPECT_GT(tip->x() + tip->width(), d.width());
}

TEST_F(TToolTip, DestroyedPartsAreForgotten) {
    auto* gone = new Parts;
    Hover(&gone->a, 0.5);
    delete gone;  // destroyed while its tip is pending
    EXPECT_EQ(t.oLastMotionXBP(), nullptr);
    t.showTip();
    EXPECT_FALSE(t.lTipIsShown());
    t.Poll();
}

TEST_F(TToolTip, OffscreenRunAcrossTwoButtons) {
    p.window.show();
    RunEvents(50);  // activation and focus settle before the pointer moves
    p.group.setGeometry(0, 0, 300, 100);
    p.a.setGeometry(10, 10, 80, 30);
    p.b.setGeometry(100, 10, 80, 30);
    vido::TToolTip live;  // on the real clock
    live.Start();

    MoveMouse(&p.a, {20, 10});
    RunEvents(600);
    EXPECT_FALSE(live.lTipIsShown());
    RunEvents(900);  // 1.5 s at rest
    ASSERT_TRUE(live.lTipIsShown());
    ASSERT_NE(live.oTip(), nullptr);
    EXPECT_TRUE(live.oTip()->isVisible());
    EXPECT_EQ(live.TipText(), "Brzo placanje gotovinom");
    vt::SaveScreenshot(live.oTip(), "tooltip");

    MoveMouse(&p.b, {20, 10});
    RunEvents(250);
    EXPECT_TRUE(live.lTipIsShown());
    EXPECT_EQ(live.oLastTipXBP(), &p.b);
    EXPECT_EQ(live.TipText(), "Brzo placanje cekom");

    // A click hides it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10),
                      QPointF(p.b.mapToGlobal(QPoint(20, 10))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&p.b, &press);
    RunEvents(250);
    EXPECT_FALSE(live.lTipIsShown());

    // A part destroyed while its tip is pending (more than 0.5 s after the last tip, so
    // the sibling waits the full second).
    RunEvents(600);
    auto* temp = new QPushButton("X", &p.group);
    temp->setGeometry(200, 10, 50, 30);
    temp->show();
    platform::SetToolTipText(temp, "Privremeno");
    MoveMouse(temp, {5, 5});
    RunEvents(500);
    delete temp;
    RunEvents(800);
    EXPECT_FALSE(live.lTipIsShown());
    live.Stop();
    EXPECT_FALSE(live.Running());
}
