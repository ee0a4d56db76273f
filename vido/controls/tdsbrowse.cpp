#include "vido/controls/tdsbrowse.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "platform/gui/resources.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/data/thash.h"

namespace vido {

namespace {

// The dotted frame drawn around the grid on its parent while the grid has the focus. It lies
// under the grid, so only the ring outside the grid's edges shows.
class FocusFrameWidget : public QWidget {
public:
    explicit FocusFrameWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

constexpr int kCellGap = 8;      // a cell's text and the lines on either side
constexpr int kHeadingGap = 12;  // the heading's text and its raised frame

// The heading stays whole ("Rbroj" over a five-digit column).
int HeadingWidth(const DsColumn& c) {
    return QFontMetrics(c.headFont).horizontalAdvance(QString::fromStdString(c.heading)) +
           kHeadingGap;
}

}  // namespace

TDsBrowse::TDsBrowse(QWidget* parent, QWidget* /*owner*/, QPoint pos, QSize size,
                     const PresParams& pp, bool /*visible: shown by Create*/)
    : QTableView(parent) {
    setVisible(false);
    if (size.isValid() && !size.isEmpty()) platform::SetPosAndSize(this, pos, size);
    ApplyPresParams(this, pp);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionBehavior(QAbstractItemView::SelectRows);  // row cursor
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row cursor has no cells to tab through: Tab and Shift+Tab move to the dialog's
    // next and previous control, so every screen with a grid works from the keyboard.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    header_ = new DsHeader(columns_, this);
    setHorizontalHeader(header_);
    header_->show();                                          // re-parenting hid it
    header_->setSectionResizeMode(QHeaderView::Interactive);  // columns resizable
    header_->onSort = [this](int c, Qt::KeyboardModifiers m) { DoSort(c, m); };
    header_->onFilter = [this](int c) { DoFilter(c); };

    model_ = new DsModel(columns_, aColorSchema, this);
    setModel(model_);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // The user moved the row cursor: the data set's cursor follows.
                if (syncing_ || !DataSet || !cur.isValid()) return;
                DataSet->GoTo(long(cur.row()) + 1);
                if (ItemMarked) ItemMarked(DataSet->RecNo());
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && ItemSelected && DataSet) ItemSelected(DataSet->RecNo());
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { ++resets_; });

    MnuAkc = new QMenu();  // on the desktop
    MnuAkc->setTitle("Akcije");
}

TDsBrowse::~TDsBrowse() {
    inDestructor_ = true;
    Destroy();
    delete MnuAkc;
    MnuAkc = nullptr;
}

TDsBrowse* TDsBrowse::Create() {
    BfrCreate();
    if (DataSet && !DataSet->IsCreated()) {
        if (auto* t = dynamic_cast<relata::TPgTable*>(DataSet.get())) t->Create();
        else if (auto* h = dynamic_cast<THash*>(DataSet.get())) h->Create();
    }
    // The background outside the cells.
    QPalette p = palette();
    const QColor pan = platform::ColorOf(aColorSchema[kPanBg]);
    p.setColor(QPalette::Base, pan);
    p.setColor(QPalette::Window, pan);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, platform::ColorOf(aColorSchema[kSelBg]));
        p.setColor(group, QPalette::HighlightedText, platform::ColorOf(aColorSchema[kSelFg], true));
    }
    setPalette(p);
    setGridStyle(Qt::SolidLine);

    header_->setSectionResizeMode(SizeCols ? QHeaderView::Interactive : QHeaderView::Fixed);
    aBmp = {platform::ResPng(55), platform::ResPng(56), platform::ResPng(57)};
    header_->SetImages(aBmp);
    AftCreate();
    created_ = true;
    return this;
}

void TDsBrowse::BfrCreate() { aColorSchema = LoadColorSchema(ColorSchema); }

void TDsBrowse::AftCreate() {
    CreateColumn();
    show();
    if (DataSet) {
        DataSet->GoTop();
        ShowCursorOn(1);
        DataSet->RegisterEvent.push_back(this);
    }
    // The context menu.
    auto add = [this](const char* caption, std::function<void()> f) {
        QAction* a = MnuAkc->addAction(caption);
        connect(a, &QAction::triggered, this, std::move(f));
    };
    add("Kopiraj sve", [this] { Copy("ALL"); });
    MnuAkc->addSeparator();
    add("Kopiraj red", [this] { Copy("ROW"); });
    add("Kopiraj kolonu", [this] { Copy("COL"); });
    MnuAkc->addSeparator();
    add("Kopiraj polje", [this] { Copy("FLD"); });
    MnuAkc->addSeparator();
    add("Maksimizuj pogled", [this] { MinMax(); });
    add("Normalizuj pogled", [this] { MinMax(); });
    MnuAkc->actions().at(8)->setEnabled(false);
}

void TDsBrowse::CreateColumn() {
    columns_.clear();
    settings_.clear();
    if (DataSet) {
        relata::DataSet& ds = *DataSet;
        if (!ColNames.IsArray()) ColNames = rt::Value::NewArray();
        if (ColNames.Arr()->empty()) {
            for (long i = 1; i <= ds.ColCount(); ++i) {
                const std::string n = ds.ColName(i);
                const std::string low = rt::Lower(n);
                if (low != "oid" && low != "recid") ColNames.Arr()->push_back(rt::Value(n));
            }
        }
        const rt::Array& names = *ColNames.Arr();
        const rt::Array* pics = ColPictures.IsArray() ? ColPictures.Arr().get() : nullptr;
        const rt::Array* tips = ColToolTip.IsArray() ? ColToolTip.Arr().get() : nullptr;
        const rt::Value& structure = ds.Structure();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!names[i].IsText()) continue;
            ColumnSource src;
            src.name = names[i].Text();
            src.position = ds.ColPos(src.name);
            if (src.position <= 0) continue;  // not a column of the data set: skipped
            if (structure.IsArray() && std::size_t(src.position) <= structure.Arr()->size()) {
                const rt::Value& e = (*structure.Arr())[std::size_t(src.position - 1)];
                if (e.IsArray() && e.Arr()->size() >= 3) {
                    const rt::Value& t = (*e.Arr())[1];
                    if (t.IsText() && !t.Text().empty()) src.type = t.Text()[0];
                    if ((*e.Arr())[2].IsNumber()) src.length = long((*e.Arr())[2].Int());
                }
            }
            if (src.type != 'C' && src.type != 'N' && src.type != 'D' && src.type != 'L')
                src.type = 'C';
            if (pics && i < pics->size())
                src.picture = (*pics)[i];  // shorter lists: empty pictures

            ColumnSettings s = BuildColumnSettings(src, aColorSchema, FntSize, Footter, ColAttrib);
            DsColumn col;
            col.name = src.name;
            col.position = src.position;
            col.type = src.type;
            col.logical = src.type == 'L';
            ApplyColumnSettings(col, s);
            if (src.picture.IsText() && !src.picture.Text().empty())
                col.picture = src.picture.Text();
            if (tips && i < tips->size() && (*tips)[i].IsText()) col.tooltip = (*tips)[i].Text();
            columns_.push_back(std::move(col));
            settings_.push_back(std::move(s));
        }
    }
    model_->SetDataSet(DataSet.get());  // a model reset: the new columns come with it

    int rowHeight = fontMetrics().height();
    for (const DsColumn& c : columns_) {
        rowHeight = std::max(rowHeight, QFontMetrics(c.font).height());
        if (c.logical) rowHeight = std::max(rowHeight, 22);
    }
    // A column without a width is as wide as its heading and the texts of the first
    // screenful of rows (a short or empty first row must not cut the later ones), but never
    // wider than the grid.
    const int sample = std::min(model_->rowCount(), std::max(1, height() / (rowHeight + 4) + 1));
    const int widest = std::max(40, width());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const DsColumn& c = columns_[i];
        const QFontMetrics fm(c.font);
        int px = 0;
        if (c.width) {
            px = *c.width * fm.averageCharWidth() + kCellGap;
        } else {
            int textPx = fm.horizontalAdvance(QString::fromStdString(c.heading));
            int chars = int(rt::Len(c.heading));
            for (int r = 1; r <= sample && !c.logical; ++r) {
                const QString t = model_->CellText(r, int(i));
                chars = std::max(chars, int(t.size()));
                textPx = std::max(textPx, fm.horizontalAdvance(t));
            }
            px = std::min(std::max(std::max(chars, 4) * fm.averageCharWidth(), textPx) + kCellGap,
                          widest);
        }
        if (c.logical) px = std::max(px, 26);
        header_->resizeSection(int(i), std::max(px, HeadingWidth(c)));
    }
    verticalHeader()->setDefaultSectionSize(rowHeight + 4);

    if (Footter && !footer_) {
        footer_ = new DsFooter(columns_, header_, this);
        footer_->background = aColorSchema[kPanBg];
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
                [this] { footer_->update(); });
    }
    header_->updateGeometry();
    updateGeometries();
}

void TDsBrowse::Destroy() {
    if (DataSet) {
        // Unregister first: the data set may outlive this call in other hands.
        auto& views = DataSet->RegisterEvent;
        views.erase(
            std::remove(views.begin(), views.end(), static_cast<relata::DataSetView*>(this)),
            views.end());
        auto ds = std::move(DataSet);
        DataSet.reset();
        model_->SetDataSet(nullptr);
        ds->Destroy();
    }
    aBmp = {};
    if (header_) header_->SetImages(aBmp);
    if (!inDestructor_ && !destroyed_) {
        destroyed_ = true;
        hide();
        deleteLater();  // the widget goes once control is back in the event loop
    }
}

long TDsBrowse::CursorRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? long(i.row()) + 1 : 0;
}

void TDsBrowse::ShowCursorOn(long n) {
    if (n < 1 || n > model_->rowCount() || columns_.empty()) return;
    const int col = std::max(0, currentIndex().column());
    syncing_ = true;
    const QModelIndex idx = model_->index(int(n - 1), col);
    setCurrentIndex(idx);
    scrollTo(idx);
    syncing_ = false;
}

void TDsBrowse::GoBottom() {
    if (!DataSet) return;
    DataSet->GoBottom();
    ShowCursorOn(DataSet->RowCount());
}

void TDsBrowse::RefreshAll() {
    // The reset forgets the current cell: the cursor comes back in the column it was in.
    const int col = currentIndex().column();
    model_->RefreshAll();
    if (!DataSet || DataSet->RowCount() <= 0) return;
    if (col > 0) {
        syncing_ = true;
        setCurrentIndex(model_->index(int(DataSet->RecNo() - 1), col));
        syncing_ = false;
    }
    ShowCursorOn(DataSet->RecNo());
}

void TDsBrowse::HandleEvent(long nEvent, const rt::Value& mp1, const rt::Value& /*mp2*/) {
    if (!isVisible()) {
        stale_ = true;  // shown again: everything is read anew
        return;
    }
    if (nEvent != relata::kDataSetEvent || !DataSet || !mp1.IsNumber()) return;
    switch (int(mp1.Int())) {
        case relata::kOpAppend:
            model_->RowsAppended();
            GoBottom();
            break;
        case relata::kOpUpdate:
        case relata::kOpReFreshCurrent: model_->RowChanged(DataSet->RecNo()); break;
        case relata::kOpDelete:
            if (DataSet->RowCount() == DataSet->RecNo()) {
                model_->RefreshAll();
                GoBottom();
            } else {
                RefreshAll();
            }
            break;
        case relata::kOpZap:
        case relata::kOpReFresh: RefreshAll(); break;
        default: break;
    }
}

void TDsBrowse::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    if (stale_) {
        stale_ = false;
        RefreshAll();
    }
}

void TDsBrowse::keyPressEvent(QKeyEvent* e) {
    const platform::KeyCode k = platform::KeyCodeOf(*e);
    if (KeyBoard && k.code != 0) KeyBoard(k.code);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        ItemSelected && DataSet) {
        ItemSelected(DataSet->RecNo());
        return;
    }
    // Ctrl+PgDn and Ctrl+PgUp: the last and the first row, as in every browse.
    const bool pgDn = e->key() == Qt::Key_PageDown, pgUp = e->key() == Qt::Key_PageUp;
    if ((pgDn || pgUp) && (e->modifiers() & Qt::ControlModifier)) {
        if (const int n = model_->rowCount(); n > 0 && !columns_.empty()) {
            const int col = std::max(0, currentIndex().column());
            const QModelIndex idx = model_->index(pgDn ? n - 1 : 0, col);
            setCurrentIndex(idx);
            scrollTo(idx);
        }
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDsBrowse::Resize(QSize /*oldSize*/, QSize /*newSize*/) { viewport()->update(); }

void TDsBrowse::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    Resize(e->oldSize(), e->size());
    if (focusFrame_ && focusFrame_->isVisible()) OnFocusIn();
}

void TDsBrowse::updateGeometries() {
    if (inGeometries_) return;
    inGeometries_ = true;
    // The table counts the rows for the viewport without the footer and clamps the scroll
    // position to that: the position is taken back once the footer's margin is in place.
    const int keep = verticalScrollBar()->value();
    QTableView::updateGeometries();
    if (footer_) {
        // The footer row takes the bottom margin under the rows; the heading keeps the top.
        const QMargins m = viewportMargins();
        const int fh = footer_->PreferredHeight();
        if (m.bottom() != fh) setViewportMargins(m.left(), m.top(), m.right(), fh);
        // The rows were counted for the taller viewport: count them again (whole rows, one
        // scroll step per row, as the table does).
        const int rh = std::max(1, verticalHeader()->defaultSectionSize());
        const int fit = std::max(1, viewport()->height() / rh);
        verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - fit));
        verticalScrollBar()->setPageStep(fit);
        verticalScrollBar()->setValue(std::min(keep, verticalScrollBar()->maximum()));
        // The (hidden) row header measures the rows' area: it must end above the footer too,
        // or the last rows are laid out under it.
        const QRect vg = viewport()->geometry();
        QHeaderView* vh = verticalHeader();
        vh->setGeometry(vg.left() - vh->width(), vg.top(), vh->width(), vg.height());
    }
    inGeometries_ = false;
    AlignTopRow();
    PlaceFooter();
    PlaceFrozen();
}

void TDsBrowse::AlignTopRow() {
    // One scroll step per row: the top row always starts at the top edge, also at the end
    // of the rows (where the table would align the last row to the bottom edge instead and
    // cut the top row under the headings).
    QHeaderView* vh = verticalHeader();
    if (!model_ || model_->rowCount() == 0 || vh->count() == 0) return;
    const int v = std::clamp(verticalScrollBar()->value(), 0, vh->count() - 1);
    if (vh->offset() != vh->sectionPosition(vh->logicalIndex(v))) {
        vh->setOffsetToSectionPosition(v);
        viewport()->update();
    }
    AlignFrozenRows();
}

void TDsBrowse::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    AlignTopRow();
}

void TDsBrowse::PlaceFooter() {
    if (!footer_) return;
    const QRect vp = viewport()->geometry();
    footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footer_->PreferredHeight());
    footer_->show();
    footer_->update();
}

void TDsBrowse::FitColumns(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const DsColumn& c = columns_[i];
        if (std::find(names.begin(), names.end(), c.name) == names.end()) continue;
        const QFontMetrics fm(c.font);
        int px =
            std::max(HeadingWidth(c),
                     QFontMetrics(c.footFont).horizontalAdvance(QString::fromStdString(c.footer)) +
                         kCellGap);
        for (int r = 1; r <= model_->rowCount(); ++r)
            px = std::max(px, fm.horizontalAdvance(model_->CellText(r, int(i))) + kCellGap);
        header_->resizeSection(int(i), px);
    }
}

void TDsBrowse::SetCaption(const std::string& where, const std::string& colName,
                           const rt::Value& value) {
    const std::string w = where.empty() ? "H" : rt::Upper(where);
    const std::string key = rt::Upper(colName);
    for (DsColumn& c : columns_) {
        if (rt::Upper(c.name) != key) continue;
        const std::string text =
            rt::AllTrim(c.picture.empty() ? value.ToText() : platform::Transform(value, c.picture));
        if (w == "F") {
            c.footer = text;
            if (footer_) footer_->update();
        } else {
            c.heading = text;
            model_->HeadersChanged();
            header_->viewport()->update();
        }
        return;
    }
}

void TDsBrowse::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    OnFocusIn();
}

void TDsBrowse::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    OnFocusOut();
}

void TDsBrowse::OnFocusIn() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    if (!focusFrame_) focusFrame_ = new FocusFrameWidget(parent);
    // From {x - 1, y - 2} to {x + width + 2, y + height + 1}, y upwards.
    const QRect g = geometry();
    focusFrame_->setGeometry(
        QRect(QPoint(g.left() - 1, g.top() - 1), QPoint(g.right() + 2, g.bottom() + 2)));
    focusFrame_->stackUnder(this);
    focusFrame_->show();
}

void TDsBrowse::OnFocusOut() {
    if (!focusFrame_) return;
    focusFrame_->hide();
    if (QWidget* parent = parentWidget()) parent->update(focusFrame_->geometry());
}

void TDsBrowse::contextMenuEvent(QContextMenuEvent* e) {
    if (!indexAt(e->pos()).isValid()) return;  // the event's position is the viewport's
    MnuAkc->exec(e->globalPos());
}

}  // namespace vido
