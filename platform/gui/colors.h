#pragma once
// The program's colour numbers: 0 to 15 index the platform palette, -1 black and -2 white,
// other negative numbers are system colours (taken from the application palette), and
// RGB colours made by GraMakeRGBColor carry the flag kRgbFlag. Unknown numbers give the
// default: the window background for backgrounds, the window text for foregrounds.

#include <QColor>
#include <QPalette>

class QWidget;

namespace platform {

enum Clr : long {
    CLR_WHITE = -2,
    CLR_BLACK = -1,
    CLR_BACKGROUND = 0,
    CLR_BLUE = 1,
    CLR_RED = 2,
    CLR_PINK = 3,
    CLR_GREEN = 4,
    CLR_CYAN = 5,
    CLR_YELLOW = 6,
    CLR_NEUTRAL = 7,
    CLR_DARKGRAY = 8,
    CLR_DARKBLUE = 9,
    CLR_DARKRED = 10,
    CLR_DARKPINK = 11,
    CLR_DARKGREEN = 12,
    CLR_DARKCYAN = 13,
    CLR_BROWN = 14,
    CLR_PALEGRAY = 15,
    // System colours the screens use.
    SYSCLR_BUTTONFACE = -40,      // push-button background
    SYSCLR_ENTRYFIELD = -47,      // entry-field background without the input focus
    SYSCLR_INFOTEXT = -56,        // tooltip text
    SYSCLR_INFOBACKGROUND = -57,  // tooltip background
    SYSCLR_BUTTONTEXT = -58,      // push-button text
};

constexpr long kRgbFlag = 0x1000000;

// GraMakeRGBColor: r, g, b 0..255 (clamped).
long GraMakeRGBColor(int r, int g, int b);
bool IsRgbColor(long n);

// The colour a number stands for; `foreground` picks the default for unknown numbers.
QColor ColorOf(long n, bool foreground = false);
// The palette role behind a system colour (QPalette::NoRole when it is none).
QPalette::ColorRole SystemColorRole(long n);

// Presentation parameters 2 (foreground) and 4 (background) on a widget.
void SetForeground(QWidget* w, long n);
void SetBackground(QWidget* w, long n);

}  // namespace platform
