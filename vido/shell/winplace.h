#pragma once
// Placing windows and their parts in the program's coordinates: positions are lower-left
// corners in the parent's drawing area, y upwards (see platform/gui/geometry.h).
// Anchoring lays a window's parts out again for every new size, always from the geometry
// they had when the window was anchored, so repeated resizes never drift.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <string>
#include <vector>

namespace vido {

// One part to lay out: "XF"/"YF" keep the value, "XR"/"YR" add the parent's change of
// width/height, any other mode (the sale window writes "XC") scales with the parent.
struct AnchorEntry {
    QWidget* control = nullptr;
    std::string xMode, yMode;  // position
    std::string wMode, hMode;  // size
};
using AnchorList = std::vector<AnchorEntry>;

// A part as it was when anchored: its parent's size, its position (lower-left) and size.
struct AnchoredPart {
    QPointer<QWidget> control;
    QSize parentSize;
    QRect geometry;  // x, y lower-left; width, height
    std::string xMode, yMode, wMode, hMode;
};
struct AnchorGroup {
    QPointer<QWidget> parent;
    std::vector<AnchoredPart> parts;
};
// Groups per parent, outer parents first, so a box is sized before what lies inside it.
using AnchorTable = std::vector<AnchorGroup>;

// The anchor table of a list, read from the parts' current geometry.
AnchorTable ANCHORING(const AnchorList& list);

// Moves and sizes every part of the table for its parent's current size, then repaints
// each parent. Proportional values are rounded to the nearest pixel. Parts destroyed
// since anchoring are skipped.
void ONRESIZE(const AnchorTable& table);

// Centres a part in its parent (a window on its owner, or on the desktop).
void CENTERTOPARENT(QWidget* part);
// Centres a window over its owner (its Qt parent); a window without one stays put.
void CENTERTOOWNER(QWidget* part);
// The position that centres `size` in `outer`, each half cut toward zero (may be negative).
QPoint CENTERPOS(QSize size, QSize outer);
// The lower-left corner of a part in the coordinates of one of its ancestors (the
// desktop: nullptr, platform::AppDesktop()).
QPoint ABSPOS(QWidget* part, QWidget* ancestor);

}  // namespace vido
