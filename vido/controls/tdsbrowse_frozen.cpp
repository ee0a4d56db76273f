// Frozen columns of the data-set grid: a second table view over the same model and the same
// row cursor lies over the grid's left edge and shows only the frozen columns, so they stay
// in place while the grid scrolls sideways. It never takes the focus: keys stay the grid's.
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"

namespace vido {

void TDsBrowse::SetLeftFrozen(const std::vector<int>& columns) {
    int n = 0;
    while (std::find(columns.begin(), columns.end(), n + 1) != columns.end()) ++n;
    frozenCount_ = std::min(n, int(columns_.size()));
    if (frozenCount_ > 0 && !frozen_) BuildFrozen();
    if (frozen_) SyncFrozen();
}

void TDsBrowse::BuildFrozen() {
    frozen_ = new QTableView(this);
    auto* head = new DsHeader(columns_, frozen_);
    frozen_->setHorizontalHeader(head);
    head->show();
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->onSort = [this](int c, Qt::KeyboardModifiers m) { DoSort(c, m); };
    head->onFilter = [this](int c) { DoFilter(c); };
    frozen_->setModel(model_);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setWordWrap(false);
    frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setCornerButtonEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(header_, &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (i < frozenCount_) frozen_->setColumnWidth(i, size);
        PlaceFrozen();
    });
    connect(frozen_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && ItemSelected && DataSet) ItemSelected(DataSet->RecNo());
    });
    viewport()->stackUnder(frozen_);
}

void TDsBrowse::SyncFrozen() {
    auto* head = static_cast<DsHeader*>(frozen_->horizontalHeader());
    head->SetImages(aBmp);
    frozen_->setPalette(palette());
    frozen_->setFont(font());
    frozen_->setGridStyle(gridStyle());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int c = 0; c < int(columns_.size()); ++c) {
        frozen_->setColumnHidden(c, c >= frozenCount_);
        if (c < frozenCount_) frozen_->setColumnWidth(c, header_->sectionSize(c));
    }
    frozen_->setVisible(frozenCount_ > 0);
    PlaceFrozen();
}

void TDsBrowse::PlaceFrozen() {
    if (!frozen_ || frozenCount_ == 0) return;
    int w = 0;
    for (int c = 0; c < frozenCount_; ++c) w += header_->sectionSize(c);
    const QRect vp = viewport()->geometry();
    const QRect hg = header_->geometry();
    frozen_->horizontalHeader()->setFixedHeight(hg.height());
    frozen_->setGeometry(vp.left(), hg.top(), std::min(w + 1, vp.width()),
                         hg.height() + vp.height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->verticalHeader()->setOffset(verticalHeader()->offset());
}

}  // namespace vido
