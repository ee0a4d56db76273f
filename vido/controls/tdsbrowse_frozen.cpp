// The grid's kept columns: a second view over the same model and selection, laid over the
// grid's left edge, that scrolls up and down with the grid but never sideways.
#include <QScrollBar>

#include <algorithm>

#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"

namespace vido {

void TDsBrowse::SetLeftFrozen(const std::vector<int>& columns) {
    // The run of listed columns from the first one, no further than the grid has columns.
    int n = 0;
    while (std::find(columns.begin(), columns.end(), n + 1) != columns.end()) ++n;
    frozenCount_ = std::min(n, int(columns_.size()));
    if (frozenCount_ <= 0 || frozen_) {
        PlaceFrozen();
        return;
    }
    frozen_ = new QTableView(this);
    auto* head = new DsHeader(columns_, frozen_);
    head->SetImages(aBmp);
    head->onSort = [this](int c, Qt::KeyboardModifiers m) { DoSort(c, m); };
    head->onFilter = [this](int c) { DoFilter(c); };
    frozen_->setHorizontalHeader(head);
    head->show();
    head->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setModel(model_);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the grid
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    frozen_->setWordWrap(false);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setPalette(palette());
    frozen_->setGridStyle(gridStyle());
    frozen_->setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->stackUnder(frozen_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        frozen_->verticalScrollBar()->setValue(v);
        AlignFrozenRows();
    });
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(header_, &QHeaderView::sectionResized, this, [this] { PlaceFrozen(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { PlaceFrozen(); });
    connect(frozen_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && ItemSelected && DataSet) ItemSelected(DataSet->RecNo());
    });
    PlaceFrozen();
    frozen_->show();
}

void TDsBrowse::PlaceFrozen() {
    if (!frozen_) return;
    const int n = std::min(frozenCount_, int(columns_.size()));
    int width = 0;
    for (int c = 0; c < int(columns_.size()); ++c) {
        frozen_->setColumnHidden(c, c >= n);
        if (c < n) {
            frozen_->horizontalHeader()->resizeSection(c, header_->sectionSize(c));
            width += header_->sectionSize(c);
        }
    }
    frozen_->horizontalHeader()->setFixedHeight(header_->height());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const QRect vp = viewport()->geometry();
    frozen_->setGeometry(vp.left(), header_->geometry().top(), std::min(width, vp.width()),
                         vp.bottom() + 1 - header_->geometry().top());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    AlignFrozenRows();
    if (footer_) {
        footer_->frozen = n;
        footer_->update();
    }
}

void TDsBrowse::AlignFrozenRows() {
    // At the end of the rows the grid keeps its top row at the top edge, where a plain
    // table would align the last row to the bottom edge.
    if (!frozen_ || frozen_->verticalHeader()->offset() == verticalHeader()->offset()) return;
    frozen_->verticalHeader()->setOffset(verticalHeader()->offset());
    frozen_->viewport()->update();
}

void TDsBrowse::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A kept column is always in sight: moving to a row there must not scroll sideways.
    const int x = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (frozen_ && index.column() < frozenCount_) horizontalScrollBar()->setValue(x);
}

}  // namespace vido
