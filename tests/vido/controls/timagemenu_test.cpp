#include "vido/controls/timagemenu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "tests/support/screenshot.h"

namespace {

using vido::ImageMenuItem;
using vido::TImageMenu;

ImageMenuItem Cmd(const std::string& caption) {
    ImageMenuItem it;
    it.caption = caption;
    return it;
}

ImageMenuItem Sep() {
    ImageMenuItem it;
    it.style = TImageMenu::kSeparator;
    return it;
}

int TextW(const std::string& s) {
    return platform::TextWidth(TImageMenu::DesktopFont(), QString::fromStdString(s));
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// Colour at a point given y upwards.
QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, img.height() - 1 - y); }

TEST(TImageMenu, CreateMeasuresFontsAndBar) {
    TImageMenu m;
    m.BarText = "Opcije";
    m.Create();
    const QFontMetrics fm(TImageMenu::DesktopFont());
    EXPECT_EQ(m.FontWidth, fm.averageCharWidth());
    EXPECT_EQ(m.FontHeight, fm.height());
    ASSERT_TRUE(m.BarFont.has_value());
    EXPECT_EQ(m.BarWidth, platform::TextHeight(*m.BarFont));
    EXPECT_EQ(m.ItemWidth, m.BarWidth + TextW("Opcije") + 8 * m.FontWidth + 3 * 5);

    TImageMenu empty;
    empty.Create();
    EXPECT_FALSE(empty.BarFont.has_value());
    EXPECT_EQ(empty.BarWidth, 0);
    EXPECT_EQ(empty.ItemWidth, 0);
}

TEST(TImageMenu, MeasureItemTable) {
    TImageMenu m;
    m.BarText = "Opcije";
    m.Create();
    const int bw = m.BarWidth, fw = m.FontWidth, fh = m.FontHeight;
    const int start = m.ItemWidth;

    m.AddItem(Sep());                               // 1: before the widest
    m.AddItem(Cmd("Provera Stanja/Cena\tCtrl A"));  // 2
    m.AddItem(Cmd("~Presek stanja"));               // 3: "~" not counted
    m.AddItem(ImageMenuItem{});                     // 4: no caption at all
    m.AddItem(Sep());                               // 5: after the widest

    struct Case {
        int item;
        int w;
        int h;
    };
    const int wide = bw + TextW("Provera Stanja/CenaCtrl A") + 8 * fw + 20;
    // The separator measured first gets the bar-derived width of that moment.
    const QSize s1 = m.MeasureItem(1);
    EXPECT_EQ(s1, QSize(start, 5));
    const QSize s2 = m.MeasureItem(2);
    EXPECT_EQ(s2, QSize(wide, fh + 10));
    EXPECT_EQ(m.ItemWidth, std::max(start, wide));
    const QSize s3 = m.MeasureItem(3);
    EXPECT_EQ(s3, QSize(bw + TextW("Presek stanja") + 8 * fw + 20, fh + 10));
    const int before4 = m.ItemWidth;
    const QSize s4 = m.MeasureItem(4);
    EXPECT_EQ(s4, QSize(bw + before4 + 20 + 8 * fw, fh + 10));
    const QSize s5 = m.MeasureItem(5);
    EXPECT_EQ(s5, QSize(m.ItemWidth, 5));
    EXPECT_EQ(m.MeasureItem(99), QSize(0, 0));
}

TEST(TImageMenu, MnemonicDoesNotCount) {
    TImageMenu m;
    m.Create();
    m.AddItem(Cmd("~Kraj"));
    m.AddItem(Cmd("Kraj"));
    EXPECT_EQ(m.MeasureItem(1), m.MeasureItem(2));
}

TEST(TImageMenu, ItemImagesFollowAddItem) {
    TImageMenu m;
    m.Create();
    m.AddItem(Cmd("a"), 21);    // a bitmap of the program
    m.AddItem(Cmd("b"));        // none
    m.AddItem(Cmd("c"), 9999);  // unknown: no image, nothing shown
    ASSERT_EQ(m.ItemImages.size(), 3u);
    EXPECT_FALSE(m.ItemImages[0].isNull());
    EXPECT_TRUE(m.ItemImages[1].isNull());
    EXPECT_TRUE(m.ItemImages[2].isNull());
    m.Destroy();
    EXPECT_TRUE(m.ItemImages.empty());
    EXPECT_FALSE(m.BarFont.has_value());
}

// A rendered menu of two items: the bar, the highlight only with action bit 2, text colours.
class ImageMenuDraw : public ::testing::Test {
protected:
    void SetUp() override {
        m.BarText = "Opcije";
        m.Create();
        m.AddItem(Cmd("Presek stanja\tCtrl P"));
        m.AddItem(Cmd("Dnevni izvestaj\tCtrl D"));
        const QSize a = m.MeasureItem(1), b = m.MeasureItem(2);
        w = m.ItemWidth;
        h1 = a.height();
        h2 = b.height();
        img = QImage(w, h1 + h2, QImage::Format_RGB32);
        img.fill(Qt::black);
    }
    TImageMenu::DrawInfo Info(int item, int action, int state) const {
        TImageMenu::DrawInfo i;
        i.item = item;
        i.action = action;
        i.state = state;
        // Item 1 on top.
        i.rect =
            item == 1 ? std::array<int, 4>{0, h2, w, h1 + h2} : std::array<int, 4>{0, 0, w, h2};
        return i;
    }
    void Draw(TImageMenu::DrawInfo& i) {
        QPainter p(&img);
        m.DrawItem(p, i);
    }
    // Pixels of a colour inside a rectangle (y upwards, inclusive).
    int Count(QColor c, int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y)
                if (At(img, x, y) == c) ++n;
        return n;
    }
    TImageMenu m;
    int w = 0, h1 = 0, h2 = 0;
    QImage img;
};

TEST_F(ImageMenuDraw, FirstItemPaintsBackgroundBarAndBox) {
    auto i = Info(1, TImageMenu::kDrawEntire, 0);
    Draw(i);
    EXPECT_TRUE(i.action & TImageMenu::kDrawSelect);  // set for the caller
    const int bw = m.BarWidth;
    // Bar red over the whole height (also beside item 2), background grey elsewhere.
    EXPECT_EQ(At(img, 1, 1), Rgb(200, 0, 0));
    EXPECT_EQ(At(img, bw - 1, h1 + h2 - 2), Rgb(200, 0, 0));
    EXPECT_EQ(At(img, bw + 2, 1), Rgb(94, 94, 94));
    EXPECT_EQ(At(img, w - 2, h2 / 2), Rgb(94, 94, 94));
    // The bar caption: white pixels inside the bar, starting above its lower edge.
    EXPECT_GT(Count(Rgb(255, 255, 255), 0, 0, bw - 1, h1 + h2 - 1), 10);
    EXPECT_EQ(Count(Rgb(255, 255, 255), 0, 0, bw - 1, 4), 0);
}

TEST_F(ImageMenuDraw, HighlightOnlyWithActionBit2) {
    auto base = Info(1, TImageMenu::kDrawEntire, 0);
    Draw(base);
    const int bw = m.BarWidth;
    const int mid = h2 / 2;        // item 2's middle row
    const int boxX = bw + 5 + 30;  // inside the highlight box, left of the texts

    // Selected, but only "draw entire": no box, text in FgColor (white) on grey.
    auto entire = Info(2, TImageMenu::kDrawEntire, TImageMenu::kStateSelected);
    Draw(entire);
    EXPECT_EQ(At(img, bw + 8, mid), Rgb(94, 94, 94));
    EXPECT_EQ(Count(Rgb(200, 0, 0), bw + 1, 0, w - 1, h2 - 1), 0);

    // Selection change, selected: red rounded box with a white outline; white text.
    auto sel = Info(2, TImageMenu::kDrawSelect, TImageMenu::kStateSelected);
    Draw(sel);
    EXPECT_EQ(At(img, bw + 8, mid), Rgb(200, 0, 0));      // inside the box
    EXPECT_EQ(At(img, bw + 5, mid), Rgb(255, 255, 255));  // its left outline
    EXPECT_EQ(At(img, w - 5, mid), Rgb(255, 255, 255));   // its right outline
    EXPECT_EQ(At(img, w - 3, mid), Rgb(94, 94, 94));      // outside the box
    EXPECT_EQ(At(img, bw - 2, mid), Rgb(200, 0, 0));      // the bar beside it
    EXPECT_GT(Count(Rgb(255, 255, 255), bw + 21, 1, w - 12, h2 - 3), 10);
    (void)boxX;

    // Deselected: the box is erased to the background.
    auto off = Info(2, TImageMenu::kDrawSelect, 0);
    Draw(off);
    EXPECT_EQ(At(img, bw + 8, mid), Rgb(94, 94, 94));
    EXPECT_EQ(Count(Rgb(200, 0, 0), bw + 1, 0, w - 1, h2 - 1), 0);
}

TEST_F(ImageMenuDraw, OtherItemsNeverRepaintTheBar) {
    auto i = Info(2, TImageMenu::kDrawEntire, 0);
    Draw(i);
    EXPECT_EQ(i.action, TImageMenu::kDrawEntire);
    EXPECT_EQ(At(img, 1, 1), Rgb(0, 0, 0));  // untouched
}

TEST_F(ImageMenuDraw, ShortcutRightAlignedCommandAfterBox) {
    auto base = Info(1, TImageMenu::kDrawEntire, 0);
    Draw(base);
    auto i = Info(2, TImageMenu::kDrawEntire, 0);
    Draw(i);
    const int bw = m.BarWidth;
    // Text pixels: start at x1 + BarWidth + 21 or later, end before x2 - 10.
    int minX = w, maxX = -1;
    for (int x = bw; x < w; ++x)
        for (int y = 0; y < h2; ++y)
            if (At(img, x, y) != Rgb(94, 94, 94) && At(img, x, y) != Rgb(200, 0, 0)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GE(minX, bw + 21);
    EXPECT_LE(maxX, w - 10);
    EXPECT_GE(maxX, w - 14);  // right-aligned shortcut ends at the margin
}

TEST(TImageMenu, LayoutAndPopupScreenshot) {
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    TImageMenu m(&owner);
    m.setTitle("Opcije");
    m.BarText = "Opcije";
    m.Create();
    int chosen = 0;
    auto cmd = [&](const std::string& text, int n) {
        ImageMenuItem it = Cmd(text);
        it.action = [&chosen, n] { chosen = n; };
        return it;
    };
    m.AddItem(cmd("Provera Stanja/Cena\tCtrl A", 1));
    m.AddItem(cmd("~Presek stanja\tCtrl P", 2), 21);
    m.AddItem(cmd("Dnevni izvestaj\tCtrl D", 3));
    m.AddItem(Sep());
    m.AddItem(cmd("Virmansko placanje\tF8", 5));
    m.AddItem(cmd("Kraj rada", 6));

    QTimer::singleShot(50, [&] {
        // Rectangles: stacked from the top, measured heights, the menu's full width.
        const int fh = m.FontHeight;
        auto r1 = m.ItemRect(1), r4 = m.ItemRect(4), r6 = m.ItemRect(6);
        EXPECT_EQ(r1[3], m.height());
        EXPECT_EQ(r1[3] - r1[1], fh + 10);
        EXPECT_EQ(r4[3] - r4[1], 5);
        EXPECT_EQ(r6[1], 0);
        EXPECT_EQ(r1[2], m.width());
        EXPECT_EQ(m.width(), m.ItemWidth);
        m.setActiveAction(m.actions().at(1));
        m.repaint();
        vt::SaveScreenshot(&m, "timagemenu_open");
        const QImage img = m.grab().toImage();
        const int mid = (m.ItemRect(2)[1] + m.ItemRect(2)[3]) / 2;
        EXPECT_EQ(At(img, m.BarWidth + 5 + 14, mid), Rgb(200, 0, 0));  // highlight box
        m.actions().at(4)->trigger();
        m.close();
    });
    m.PopUp(&owner, QPoint(20, 150));
    EXPECT_EQ(chosen, 5);
}

}  // namespace
