#pragma once
// Window geometry as the program's screens give it: a part's position is its lower-left
// corner in its parent's drawing area, y counting upwards, sizes in pixels. Qt counts y
// downwards from the top, so every conversion needs the parent's height. A widget without
// a parent is placed on the desktop (the primary screen).
//
// Bottom-left positions are computed against the parent's height at the moment of the
// call: give a dialog its final size before placing its children.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// Height of the area a widget is placed in: its parent's height, or the desktop's.
int ParentHeight(const QWidget* w);
QSize DesktopSize();

// Bottom-left {x, y} with size -> Qt rectangle in a parent of the given height, and back.
QRect ToQtRect(QPoint bottomLeft, QSize size, int parentHeight);
QPoint FromQtRect(const QRect& r, int parentHeight);

// Places / sizes a widget in bottom-left coordinates of its parent (or the desktop).
void SetPos(QWidget* w, QPoint bottomLeft);
void SetPosAndSize(QWidget* w, QPoint bottomLeft, QSize size);
// Keeps the lower-left corner where it is while the size changes (the platform's setSize).
void SetSize(QWidget* w, QSize size);
// CurrentPos: the lower-left corner in the parent's coordinates, y upwards.
QPoint CurrentPos(const QWidget* w);
QSize CurrentSize(const QWidget* w);

// A point inside a widget, y upwards from its bottom edge, <-> Qt's local point.
QPoint ToQtPoint(QPoint bottomUp, int height);
QPoint FromQtPoint(QPoint topDown, int height);

// {whole part of (outer w - w) / 2, whole part of (outer h - h) / 2}, cut toward zero.
QPoint CenterPos(QSize size, QSize outer);

// Centres a window on its parent window, a top-level window without one on the desktop.
void CenterControl(QWidget* w);

}  // namespace platform
