#pragma once
// The data-set grid's heading row and footer row. Each heading cell carries the column's
// sort marker (16 x 16 in its upper right corner, shown while the column is sorted) and a
// six-pixel value-list strip along its bottom edge. The footer row lies under the rows,
// its cells in line with the columns, recessed.

#include <QHeaderView>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "vido/controls/dsbrowsecolumns.h"

namespace vido {

class DsHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kStrip = 6;
    static constexpr int kMarker = 16;

    DsHeader(const std::vector<DsColumn>& columns, QWidget* parent);
    // Sort-state images: ascending, descending, none.
    void SetImages(std::array<QPixmap, 3> images) { images_ = std::move(images); }

    // Clicked heading (with the click's modifiers) and pressed value-list strip.
    std::function<void(int column, Qt::KeyboardModifiers mods)> onSort;
    std::function<void(int column)> onFilter;

    // The strip of a column in header coordinates.
    QRect StripRect(int column) const;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    QSize sizeHint() const override;

private:
    const std::vector<DsColumn>& columns_;
    std::array<QPixmap, 3> images_;
    int pressed_ = -1;
    bool pressedStrip_ = false;
};

class DsFooter : public QWidget {
    Q_OBJECT
public:
    DsFooter(const std::vector<DsColumn>& columns, QHeaderView* header, QWidget* parent);
    int PreferredHeight() const;
    long background = 0;  // colour outside the cells
    int frozen = 0;       // the first columns stay at the left edge when the grid scrolls

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const std::vector<DsColumn>& columns_;
    QHeaderView* header_;
};

}  // namespace vido
