#pragma once
// The program's numbered pictures (gui.qrc): icons 120 to 147 (48 x 48, drawn to scale),
// check-box bitmaps 20 (empty), 21 (green tick) and 22 (filled green), 20 x 20, and the
// grid's sort markers 55 (red triangle up), 56 (down) and 57 (transparent), 12 x 12.
// An unknown number gives a null icon / pixmap.

#include <QIcon>
#include <QPixmap>

namespace platform {

QIcon ResIcon(int n);
QPixmap ResIconPixmap(int n, int size = 32);
QPixmap ResBitmap(int n);
QPixmap ResPng(int n);

}  // namespace platform
