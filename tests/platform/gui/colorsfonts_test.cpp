// Numbered colours and compound font names.
#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"

using namespace platform;

// Numbered colours map to fixed RGB values. Zero and the system numbers map to roles of the
// application palette, and ColorOf's second argument picks the foreground role for the same
// number.
TEST(Colors, PaletteSystemAndRgb) {
    EXPECT_EQ(ColorOf(CLR_RED), QColor(255, 0, 0));
    EXPECT_EQ(ColorOf(CLR_BLUE), QColor(0, 0, 255));
    EXPECT_EQ(ColorOf(CLR_WHITE), QColor(Qt::white));
    EXPECT_EQ(ColorOf(0), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(ColorOf(SYSCLR_ENTRYFIELD), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(ColorOf(SYSCLR_INFOBACKGROUND), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(ColorOf(SYSCLR_INFOTEXT, true), QApplication::palette().color(QPalette::ToolTipText));
    // The blue component of 300 is out of range: the check two lines down expects it clamped to
    // 255, while 192 and 10 pass unchanged.
    long rgb = GraMakeRGBColor(192, 10, 300);
    EXPECT_TRUE(IsRgbColor(rgb));
    EXPECT_EQ(ColorOf(rgb), QColor(192, 10, 255));
    // Unknown numbers: window background, or window text for a foreground.
    EXPECT_EQ(ColorOf(-999), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(ColorOf(-999, true), QApplication::palette().color(QPalette::WindowText));

    // SetBackground and SetForeground write the widget's own Window and WindowText roles, which
    // are read back from its palette below.
    QWidget w;
    SetBackground(&w, CLR_CYAN);
    SetForeground(&w, CLR_DARKRED);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

TEST(Fonts, CompoundNames) {
    // A compound name is the point size, a dot, then the face. A trailing Bold sets bold and a
    // trailing CE is dropped from the face, while a plain face is kept whole.
    FontName n = ParseFontName("8.MS Sans Serif Bold");
    EXPECT_EQ(n.points, 8);
    EXPECT_EQ(n.face, "MS Sans Serif");
    EXPECT_TRUE(n.bold);
    n = ParseFontName("10.Courier New CE");
    EXPECT_EQ(n.points, 10);
    EXPECT_EQ(n.face, "Courier New");
    EXPECT_FALSE(n.bold);
    n = ParseFontName("18.Tahoma");
    EXPECT_EQ(n.face, "Tahoma");

    // FontOf builds a QFont from the same compound name, and QFontInfo describes the font actually
    // resolved for it.
    QFont mono = FontOf("10.Courier New CE");
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(mono.pointSizeF(), 10);
    QFont bold = FontOf("16.MS Sans Serif Bold");
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(QFontInfo(bold).fixedPitch());
    EXPECT_GT(TextHeight(FontOf("16.Arial")), TextHeight(FontOf("8.Arial")));
    EXPECT_GT(TextWidth(bold, "Odustani"), TextWidth(bold, "Ne"));
}
