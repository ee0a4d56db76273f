/*
 * Records a window's parts and lays them out again from that record, and centres or locates
 * windows, all through the platform geometry helpers in lower-left coordinates. ANCHORING must run
 * first: it snapshots each part's position, size and parent size, grouped by parent. ONRESIZE then
 * recomputes every part from that snapshot alone, so the same table has to be kept and passed on
 * every resize. The centring and position helpers do not use the table.
 */
#include "vido/shell/winplace.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/geometry.h"

namespace vido {

namespace {

// Steps from the part up to the window's drawing area (the dialog itself).
int Depth(const QWidget* w) {
    // A part directly on the dialog gives 1, a part in a box on it gives 2; nullptr gives 0.
    int depth = 0;
    for (; w && !w->isWindow(); w = w->parentWidget()) ++depth;
    return depth;
}

// Example with v0 10, then 200, now 300: fixed gives 10, relative 110, scaled 15. A zero old size
// returns v0 rather than dividing by zero.
double Follow(const std::string& mode, const char* fixed, const char* relative, double v0,
              double now, double then) {
    if (mode == fixed) return v0;
    if (mode == relative) return v0 + (now - then);
    return then != 0 ? v0 * now / then : v0;
}

}  // namespace

AnchorTable ANCHORING(const AnchorList& list) {
    std::vector<const AnchorEntry*> order;
    // Entries without a control are dropped.
    for (const auto& e : list)
        if (e.control) order.push_back(&e);
    // Stable sorting by depth creates a box's group before the group of the parts inside it, and
    // keeps list order among equal depths.
    std::stable_sort(order.begin(), order.end(), [](const AnchorEntry* a, const AnchorEntry* b) {
        return Depth(a->control) < Depth(b->control);
    });

    AnchorTable table;
    for (const AnchorEntry* e : order) {
        QWidget* parent = e->control->parentWidget();
        auto group = std::find_if(table.begin(), table.end(),
                                  [&](const AnchorGroup& g) { return g.parent == parent; });
        if (group == table.end()) group = table.insert(table.end(), AnchorGroup{parent, {}});
        AnchoredPart part;
        part.control = e->control;
        // A parentless part records the desktop size, but ONRESIZE skips its group because the
        // parent is null.
        part.parentSize = parent ? parent->size() : platform::DesktopSize();
        part.geometry = QRect(platform::CurrentPos(e->control), platform::CurrentSize(e->control));
        part.xMode = e->xMode;
        part.yMode = e->yMode;
        part.wMode = e->wMode;
        part.hMode = e->hMode;
        group->parts.push_back(std::move(part));
    }
    return table;
}

void ONRESIZE(const AnchorTable& table) {
    for (const AnchorGroup& group : table) {
        // QPointer turns a destroyed parent into null, so its whole group is skipped.
        if (!group.parent) continue;
        const double W = group.parent->width(), H = group.parent->height();
        for (const AnchoredPart& p : group.parts) {
            if (!p.control) continue;
            const double W0 = p.parentSize.width(), H0 = p.parentSize.height();
            const QRect& g = p.geometry;
            double x = Follow(p.xMode, "XF", "XR", g.x(), W, W0);
            double y = Follow(p.yMode, "YF", "YR", g.y(), H, H0);
            double w = Follow(p.wMode, "XF", "XR", g.width(), W, W0);
            double h = Follow(p.hMode, "YF", "YR", g.height(), H, H0);
            // A relative size can go negative when the parent shrinks more than the part's size,
            // so width and height are clamped at 0.
            platform::SetPosAndSize(
                p.control, QPoint(int(std::lround(x)), int(std::lround(y))),
                QSize(std::max(0, int(std::lround(w))), std::max(0, int(std::lround(h)))));
        }
        group.parent->update();
    }
}

void CENTERTOPARENT(QWidget* part) {
    if (part) platform::CenterControl(part);
}

void CENTERTOOWNER(QWidget* part) {
    if (!part || !part->isWindow()) return;
    QWidget* owner = part->parentWidget();
    if (!owner) return;
    // Centring uses the owner's top-level window, even when the Qt parent is a part inside it.
    owner = owner->window();
    QPoint op = platform::CurrentPos(owner);
    QPoint off = platform::CenterPos(part->size(), owner->size());
    platform::SetPos(part, op + off);
}

QPoint CENTERPOS(QSize size, QSize outer) { return platform::CenterPos(size, outer); }

QPoint ABSPOS(QWidget* part, QWidget* ancestor) {
    QPoint sum(0, 0);
    // After a window's own position is added the walk stops, so a button at (5,10) in a box at
    // (20,30) on a dialog at (100,200) gives (25,40) for the dialog and (125,240) for nullptr.
    for (QWidget* w = part; w && w != ancestor; w = w->isWindow() ? nullptr : w->parentWidget())
        sum += platform::CurrentPos(w);
    return sum;
}

}  // namespace vido
