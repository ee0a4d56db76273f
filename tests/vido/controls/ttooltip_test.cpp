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
using vido::TToolTip;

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
    TToolTip::Clock fn() {
        return [this] { return tenths / 10.0; };
    }
};

// Passes every 0.1 s over one event, as the timer does while the pointer rests.
void Rest(TToolTip& t, FakeClock& clk, QWidget* part, QPoint pos, double seconds) {
    for (int i = 0; i < int(seconds * 10 + 0.5); ++i) {
        clk.Add(0.1);
        t.Pass(xbeM_Motion, pos, part, {});
    }
}

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MoveMouse(QWidget* w, QPoint local) {
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(TToolTip, ShowsAfterMoreThanOneSecondAtRest) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});  // first seen here: the rest timer starts
    clk.Add(1.0);
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    EXPECT_FALSE(t.lTipIsShown());  // exactly one second: not yet
    clk.Add(0.1);
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastTipXBP(), &p.a);
    EXPECT_EQ(t.TipText(), "Brzo placanje gotovinom");
}

TEST(TToolTip, MovingWithinThePartRestartsTheWaitAndKeepsATip) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 0.8);
    t.Pass(xbeM_Motion, {6, 5}, &p.a, {});  // moved: wait again
    Rest(t, clk, &p.a, {6, 5}, 1.0);
    EXPECT_FALSE(t.lTipIsShown());
    Rest(t, clk, &p.a, {6, 5}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
    t.Pass(xbeM_Motion, {9, 9}, &p.a, {});
    EXPECT_TRUE(t.lTipIsShown());
}

TEST(TToolTip, SiblingShowsAtOnceOtherParentWaits) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 1.1);
    ASSERT_TRUE(t.lTipIsShown());

    clk.Add(0.1);
    t.Pass(xbeM_Motion, {3, 3}, &p.b, {});  // sibling
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastTipXBP(), &p.b);
    EXPECT_EQ(t.TipText(), "Brzo placanje cekom");

    clk.Add(0.1);
    t.Pass(xbeM_Motion, {3, 3}, &p.c, {});  // another parent
    EXPECT_FALSE(t.lTipIsShown());
    Rest(t, clk, &p.c, {3, 3}, 1.0);
    EXPECT_FALSE(t.lTipIsShown());
    Rest(t, clk, &p.c, {3, 3}, 0.1);
    EXPECT_TRUE(t.lTipIsShown());
}

TEST(TToolTip, SiblingWithinHalfASecondOfHidingShowsAtOnce) {
    for (double gap : {0.4, 0.7}) {
        Parts p;
        FakeClock clk;
        TToolTip t(clk.fn());
        t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
        Rest(t, clk, &p.a, {5, 5}, 1.1);
        clk.Add(0.1);
        t.Pass(xbeM_Motion, {1, 1}, &p.window, {});  // leaves for the window: hidden
        ASSERT_FALSE(t.lTipIsShown());
        clk.Add(gap);
        t.Pass(xbeM_Motion, {2, 2}, &p.b, {});
        EXPECT_EQ(t.lTipIsShown(), gap <= 0.5) << gap;
    }
}

TEST(TToolTip, ClickBlocksThePartUntilThePointerVisitsAnother) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 1.1);
    ASSERT_TRUE(t.lTipIsShown());

    clk.Add(0.1);
    t.Pass(kClick, {}, &p.a, {});
    EXPECT_FALSE(t.lTipIsShown());
    EXPECT_EQ(t.oBlockedXBP(), &p.a);
    EXPECT_EQ(t.oLastMotionXBP(), nullptr);
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 2.0);
    EXPECT_FALSE(t.lTipIsShown());

    clk.Add(1);  // long after the hide, so no instant tip
    t.Pass(xbeM_Motion, {1, 1}, &p.window, {});
    EXPECT_EQ(t.oBlockedXBP(), nullptr);
    clk.Add(0.1);
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 1.1);
    EXPECT_TRUE(t.lTipIsShown());
}

TEST(TToolTip, PaintChangesNothing) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 1.1);
    ASSERT_TRUE(t.lTipIsShown());
    t.Pass(xbeP_Paint, {}, &p.c, {});
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastMotionXBP(), &p.a);

    TToolTip u(clk.fn());
    u.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    clk.Add(2);
    u.Pass(xbeP_Paint, {}, &p.a, {});
    EXPECT_FALSE(u.lTipIsShown());  // a paint is not a pass at rest
    u.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    EXPECT_TRUE(u.lTipIsShown());
}

TEST(TToolTip, PartWithoutTextGetsAnEmptyTipThatCountsAsShown) {
    Parts p;
    platform::SetToolTipText(&p.a, "");
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, &p.a, {});
    Rest(t, clk, &p.a, {5, 5}, 1.1);
    EXPECT_TRUE(t.lTipIsShown());
    ASSERT_NE(t.oTip(), nullptr);
    EXPECT_EQ(t.oTip()->size(), QSize(0, 0));
    clk.Add(0.1);
    t.Pass(xbeM_Motion, {5, 5}, &p.b, {});
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.TipText(), "Brzo placanje cekom");
}

TEST(TToolTip, ScrollAreaViewportStandsForTheArea) {
    QScrollArea area;
    platform::SetToolTipText(&area, "Lista");
    FakeClock clk;
    TToolTip t(clk.fn());
    t.Pass(xbeM_Motion, {5, 5}, area.viewport(), {});
    Rest(t, clk, area.viewport(), {5, 5}, 1.1);
    EXPECT_EQ(t.oLastTipXBP(), &area);
    EXPECT_EQ(t.TipText(), "Lista");
}

TEST(TToolTip, TipLiesRightOfAndBelowThePointerEvenPastTheEdge) {
    Parts p;
    FakeClock clk;
    TToolTip t(clk.fn());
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

TEST(TToolTip, DestroyedPartsAreForgotten) {
    FakeClock clk;
    TToolTip t(clk.fn());
    auto* p = new Parts;
    t.Pass(xbeM_Motion, {5, 5}, &p->a, {});
    Rest(t, clk, &p->a, {5, 5}, 0.5);
    delete p;  // destroyed while its tip is pending
    EXPECT_EQ(t.oLastMotionXBP(), nullptr);
    t.showTip();
    EXPECT_FALSE(t.lTipIsShown());
    t.Poll();
}

TEST(TToolTip, OffscreenRunAcrossTwoButtons) {
    Parts p;
    p.window.show();
    RunEvents(50);  // activation and focus settle before the pointer moves
    p.group.setGeometry(0, 0, 300, 100);
    p.a.setGeometry(10, 10, 80, 30);
    p.b.setGeometry(100, 10, 80, 30);
    TToolTip t;
    t.Start();

    MoveMouse(&p.a, {20, 10});
    RunEvents(600);
    EXPECT_FALSE(t.lTipIsShown());
    RunEvents(900);  // 1.5 s at rest
    ASSERT_TRUE(t.lTipIsShown());
    ASSERT_NE(t.oTip(), nullptr);
    EXPECT_TRUE(t.oTip()->isVisible());
    EXPECT_EQ(t.TipText(), "Brzo placanje gotovinom");
    vt::SaveScreenshot(t.oTip(), "tooltip");

    MoveMouse(&p.b, {20, 10});
    RunEvents(250);
    EXPECT_TRUE(t.lTipIsShown());
    EXPECT_EQ(t.oLastTipXBP(), &p.b);
    EXPECT_EQ(t.TipText(), "Brzo placanje cekom");

    // A click hides it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(p.b.mapToGlobal(QPoint(20, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p.b, &press);
    RunEvents(250);
    EXPECT_FALSE(t.lTipIsShown());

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
    EXPECT_FALSE(t.lTipIsShown());
    t.Stop();
    EXPECT_FALSE(t.Running());
}
