// Bottom-left coordinates against Qt's top-left ones.
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/gui/geometry.h"

using platform::CenterPos;
using platform::FromQtRect;
using platform::ToQtRect;

// Positions count up from the parent's bottom edge, so Qt's top is parentH minus y minus the
// height. For example, y 30 and height 25 in 200 give 200 - 30 - 25 = 145. FromQtRect reverses
// this exactly, negative positions included.
TEST(Geometry, RectanglesRoundTrip) {
    struct Case {
        QPoint bl;
        QSize size;
        int parentH;
        int qtTop;
    } cases[] = {
        {{0, 0}, {10, 20}, 100, 80},  // at y 0 a part sits on the bottom edge
        {{5, 80}, {10, 20}, 100, 0},  // touching the top
        {{3, 30}, {40, 25}, 200, 145},
        {{-4, -10}, {8, 8}, 50, 52},  // partly outside
    };
    for (const Case& c : cases) {
        QRect r = ToQtRect(c.bl, c.size, c.parentH);
        EXPECT_EQ(r.top(), c.qtTop);
        EXPECT_EQ(r.left(), c.bl.x());
        EXPECT_EQ(r.size(), c.size);
        EXPECT_EQ(FromQtRect(r, c.parentH), c.bl);
    }
}

TEST(Geometry, PointsRoundTrip) {
    // A point is one pixel row, so y becomes 100 - 1 - y: 99 goes to 0 and 0 goes to 99.
    for (QPoint p : {QPoint(0, 0), QPoint(7, 99), QPoint(3, 50)}) {
        QPoint q = platform::ToQtPoint(p, 100);
        EXPECT_EQ(platform::FromQtPoint(q, 100), p);
    }
    EXPECT_EQ(platform::ToQtPoint({0, 0}, 100), QPoint(0, 99));  // bottom pixel row
}

// For a child, the parent's height is the reference: y 0 with height 20 in a parent 200 high puts
// Qt's top at 180.
TEST(Geometry, ChildrenPlacedInParent) {
    QWidget parent;
    parent.resize(300, 200);
    QWidget child(&parent);
    platform::SetPosAndSize(&child, {10, 0}, {50, 20});
    EXPECT_EQ(child.geometry(), QRect(10, 180, 50, 20));
    EXPECT_EQ(platform::CurrentPos(&child), QPoint(10, 0));

    // Growing the height by 20 moves Qt's top from 180 up to 160.
    platform::SetSize(&child, {60, 40});  // keeps the lower-left corner
    EXPECT_EQ(platform::CurrentPos(&child), QPoint(10, 0));
    EXPECT_EQ(child.geometry(), QRect(10, 160, 60, 40));

    platform::SetPos(&child, {0, 160});
    EXPECT_EQ(child.geometry().topLeft(), QPoint(0, 0));
}

// A window without a parent measures from the desktop height instead: y 50 and height 100 put its
// top at dh - 150.
TEST(Geometry, TopLevelWindowsUseTheDesktop) {
    QWidget w;
    const int dh = platform::DesktopSize().height();
    platform::SetPosAndSize(&w, {100, 50}, {200, 100});
    EXPECT_EQ(w.pos(), QPoint(100, dh - 150));
    EXPECT_EQ(platform::CurrentPos(&w), QPoint(100, 50));
}

TEST(Geometry, CenterPosCutsTowardZero) {
    // (25 - 10) / 2 = 7.5 becomes 7, and (25 - 30) / 2 = -2.5 becomes -2, not -3.
    EXPECT_EQ(CenterPos({10, 10}, {25, 31}), QPoint(7, 10));
    EXPECT_EQ(CenterPos({30, 20}, {25, 15}), QPoint(-2, -2));  // larger than the outer size
    EXPECT_EQ(CenterPos({0, 0}, {0, 0}), QPoint(0, 0));
}

// A child is centred in its parent: (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75. A top-level
// window is centred on the desktop, with the same cut toward zero for the odd sizes.
TEST(Geometry, CenterControl) {
    QWidget parent;
    parent.resize(300, 200);
    QWidget child(&parent);
    child.resize(100, 50);
    platform::CenterControl(&child);
    EXPECT_EQ(child.pos(), QPoint(100, 75));

    QWidget top;
    top.resize(201, 101);
    platform::CenterControl(&top);
    QSize d = platform::DesktopSize();
    EXPECT_EQ(top.pos(), QPoint((d.width() - 201) / 2, (d.height() - 101) / 2));
}
