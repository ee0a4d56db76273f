/*
 * Draws the grid's heading and footer rows from the DsColumn list they are given. The header
 * paints each section itself: a raised cell, the heading text, a sort marker when the sort state
 * is non-zero, and a strip along the bottom edge. A left press on the text part calls onSort at
 * once, while a press on the strip calls onFilter only if the release lands on the same section.
 * The footer follows the header's section sizes and scroll position, and repaints when they
 * change.
 */
#include "vido/controls/dsbrowseheader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"

namespace vido {

namespace {

// A raised (heading) or recessed (footer) cell frame.
void CellFrame(QPainter* p, const QRect& r, const QColor& base, bool raised) {
    // A raised frame has a light top and left edge and a dark bottom and right edge; a recessed
    // frame swaps them.
    const QColor light = base.lighter(150), dark = base.darker(160);
    p->setPen(raised ? light : dark);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(raised ? dark : light);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

DsHeader::DsHeader(const std::vector<DsColumn>& columns, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), columns_(columns) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setMouseTracking(true);
}

QSize DsHeader::sizeHint() const {
    int h = 0;
    for (const DsColumn& c : columns_) h = std::max(h, QFontMetrics(c.headFont).height());
    // The tallest heading font sets the height, or the widget's own font when there are no
    // columns; 4 pixels of padding and the strip are added.
    if (h == 0) h = fontMetrics().height();
    return QSize(QHeaderView::sizeHint().width(), h + 4 + kStrip);
}

QRect DsHeader::StripRect(int column) const {
    return QRect(sectionViewportPosition(column), height() - kStrip, sectionSize(column), kStrip);
}

void DsHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    // Sections beyond columns_ are left unpainted.
    if (logicalIndex < 0 || logicalIndex >= int(columns_.size())) return;
    const DsColumn& c = columns_[std::size_t(logicalIndex)];
    p->save();
    const QColor bg = platform::ColorOf(c.headBg);
    p->fillRect(rect, bg);
    CellFrame(p, rect.adjusted(0, 0, -1, -1), bg, true);

    // Text above the strip, clear of the marker when one shows.
    const bool marker = c.sortState != 0;
    // The text loses 3 pixels on each side and the strip at the bottom; when a marker shows, it
    // loses kMarker-2 more on the right.
    QRect text = rect.adjusted(3, 1, -3 - (marker ? kMarker - 2 : 0), -kStrip);
    p->setFont(c.headFont);
    p->setPen(platform::ColorOf(c.headFg, true));
    p->drawText(text, int(c.headAlign | Qt::AlignVCenter) | Qt::TextSingleLine,
                QString::fromStdString(c.heading));

    if (marker) {
        // images_[0] is used for state 1 and images_[1] for any other non-zero state. A null
        // pixmap draws nothing but still takes the text space.
        const QPixmap& img = images_[std::size_t(c.sortState == 1 ? 0 : 1)];
        const QRect m(rect.right() + 1 - kMarker, rect.top(), kMarker, kMarker);
        if (!img.isNull())
            p->drawPixmap(m.x() + (kMarker - img.width()) / 2, m.y() + (kMarker - img.height()) / 2,
                          img);
    }

    // The value-list strip: a flat button along the bottom edge.
    const QRect strip(rect.left() + 1, rect.bottom() + 1 - kStrip, rect.width() - 2, kStrip - 1);
    p->fillRect(strip, bg.darker(112));
    p->setPen(bg.darker(150));
    p->drawLine(strip.topLeft(), strip.topRight());
    p->restore();
}

void DsHeader::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int li = logicalIndexAt(pos);
    if (e->button() == Qt::LeftButton && li >= 0) {
        const int x1 = sectionViewportPosition(li), x2 = x1 + sectionSize(li);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        // A press within the grip margin of a section's right edge, or of its left edge for any
        // section after the first, is a resize grab. It goes to QHeaderView unless that section's
        // size is fixed.
        const bool onEdge =
            std::abs(pos.x() - x2) <= grip || (li > 0 && std::abs(pos.x() - x1) <= grip);
        if (!onEdge || sectionResizeMode(li) == QHeaderView::Fixed) {
            pressed_ = li;
            // Only a press above the bottom kStrip pixels sorts, and it does so on press, with the
            // keyboard modifiers passed along.
            pressedStrip_ = pos.y() >= height() - kStrip;
            if (!pressedStrip_ && onSort) onSort(li, e->modifiers());
            return;
        }
    }
    QHeaderView::mousePressEvent(e);
}

void DsHeader::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ >= 0) {
        const int li = pressed_;
        const bool strip = pressedStrip_;
        pressed_ = -1;
        pressedStrip_ = false;
        // Releasing over another section cancels the filter. A release that follows a press
        // handled here never reaches QHeaderView.
        if (strip && logicalIndexAt(e->position().toPoint()) == li && onFilter) onFilter(li);
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
}

void DsHeader::mouseMoveEvent(QMouseEvent* e) {
    // The tooltip thread shows the tip of the heading under the pointer.
    const int li = logicalIndexAt(e->position().toPoint());
    // Outside any section, or beyond columns_, the tip text is set to an empty string.
    platform::SetToolTipText(this, li >= 0 && li < int(columns_.size())
                                       ? columns_[std::size_t(li)].tooltip
                                       : std::string());
    QHeaderView::mouseMoveEvent(e);
}

// --- footer ----------------------------------------------------------------------------

DsFooter::DsFooter(const std::vector<DsColumn>& columns, QHeaderView* header, QWidget* parent)
    : QWidget(parent), columns_(columns), header_(header) {
    // Repainting on section resize and geometry change keeps the footer cells lined up with the
    // heading sections.
    connect(header_, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { update(); });
}

int DsFooter::PreferredHeight() const {
    int h = 0;
    for (const DsColumn& c : columns_) h = std::max(h, QFontMetrics(c.footFont).height());
    return (h == 0 ? fontMetrics().height() : h) + 6;
}

void DsFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), platform::ColorOf(background));
    // The first frozen columns stay in place and their widths add up to kept. Scrolled columns are
    // drawn at their viewport position and clipped to the right of kept; the kept ones are drawn
    // afterwards at their unscrolled position.
    const int n = std::min(frozen, int(columns_.size()));
    int kept = 0;
    for (int i = 0; i < n; ++i) kept += header_->sectionSize(i);
    auto cell = [&](int i, int x) {
        const DsColumn& c = columns_[std::size_t(i)];
        const QRect r(x, 0, header_->sectionSize(i), height());
        // Cells lying wholly outside the widget are skipped.
        if (r.right() < 0 || r.left() > width()) return;
        const QColor bg = platform::ColorOf(c.footBg);
        p.fillRect(r, bg);
        CellFrame(&p, r.adjusted(0, 0, -1, -1), bg, false);
        p.setFont(c.footFont);
        p.setPen(platform::ColorOf(c.footFg, true));
        p.drawText(r.adjusted(3, 1, -3, -1),
                   int(c.footAlign | Qt::AlignVCenter) | Qt::TextSingleLine,
                   QString::fromStdString(c.footer));
    };
    // The scrolled columns right of the kept ones, then the kept ones where they stay.
    p.setClipRect(QRect(kept, 0, std::max(0, width() - kept), height()));
    for (int i = n; i < int(columns_.size()); ++i)
        if (!header_->isSectionHidden(i)) cell(i, header_->sectionViewportPosition(i));
    p.setClipping(false);
    for (int i = 0; i < n; ++i)
        if (!header_->isSectionHidden(i)) cell(i, header_->sectionPosition(i));
}

}  // namespace vido
