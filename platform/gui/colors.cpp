/*
 * Maps the program's colour numbers to QColor and applies them to widget palettes. ColorOf tries,
 * in order, packed RGB, black and white, palette entries 1 to 15, and system colours, then falls
 * back to the application palette. SetForeground and SetBackground write one colour into several
 * roles.
 */
#include "platform/gui/colors.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Entry 0 is never read, because ColorOf takes only 1 to 15 from this table.
const QRgb kPalette[16] = {
    0,                    // 0: default background, resolved from the application palette
    qRgb(0, 0, 255),      // 1 blue
    qRgb(255, 0, 0),      // 2 red
    qRgb(255, 0, 255),    // 3 pink
    qRgb(0, 255, 0),      // 4 green
    qRgb(0, 255, 255),    // 5 cyan
    qRgb(255, 255, 0),    // 6 yellow
    qRgb(192, 192, 192),  // 7 neutral
    qRgb(128, 128, 128),  // 8 dark grey
    qRgb(0, 0, 128),      // 9 dark blue
    qRgb(128, 0, 0),      // 10 dark red
    qRgb(128, 0, 128),    // 11 dark pink
    qRgb(0, 128, 0),      // 12 dark green
    qRgb(0, 128, 128),    // 13 dark cyan
    qRgb(128, 128, 0),    // 14 brown
    qRgb(204, 204, 204),  // 15 pale grey
};

QPalette AppPalette() { return QApplication::palette(); }

}  // namespace

long GraMakeRGBColor(int r, int g, int b) {
    auto c = [](int v) { return long(std::clamp(v, 0, 255)); };
    // Packs red in the low byte, green above it, blue above that, plus the flag bit: (255, 128, 0)
    // gives 0x10080FF.
    return kRgbFlag | (c(b) << 16) | (c(g) << 8) | c(r);
}

bool IsRgbColor(long n) { return n >= kRgbFlag && n <= (kRgbFlag | 0xFFFFFF); }

QPalette::ColorRole SystemColorRole(long n) {
    switch (n) {
        case SYSCLR_BUTTONFACE: return QPalette::Button;
        case SYSCLR_ENTRYFIELD: return QPalette::Base;
        case SYSCLR_INFOTEXT: return QPalette::ToolTipText;
        case SYSCLR_INFOBACKGROUND: return QPalette::ToolTipBase;
        case SYSCLR_BUTTONTEXT: return QPalette::ButtonText;
        default: return QPalette::NoRole;
    }
}

QColor ColorOf(long n, bool foreground) {
    if (IsRgbColor(n)) return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    if (n == CLR_WHITE) return Qt::white;
    if (n == CLR_BLACK) return Qt::black;
    if (n > 0 && n < 16) return QColor(kPalette[n]);
    QPalette::ColorRole role = SystemColorRole(n);
    if (role != QPalette::NoRole) return AppPalette().color(role);
    // Reached for 0 whatever foreground is, so 0 always gives the window background.
    if (n == CLR_BACKGROUND) return AppPalette().color(QPalette::Window);
    return AppPalette().color(foreground ? QPalette::WindowText : QPalette::Window);
}

void SetForeground(QWidget* w, long n) {
    QPalette p = w->palette();
    QColor c = ColorOf(n, true);
    // Text and ButtonText are set as well, so labels, entry fields and buttons all take the
    // colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
}

void SetBackground(QWidget* w, long n) {
    QPalette p = w->palette();
    QColor c = ColorOf(n, false);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, c);
    w->setPalette(p);
    // Without auto-fill a plain widget does not paint its Window role, so the background colour
    // would not show.
    w->setAutoFillBackground(true);
}

}  // namespace platform
