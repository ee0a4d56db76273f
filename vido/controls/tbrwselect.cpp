/*
 * Shows a query result in a frameless dialog. ResultModel reads each cell by column position and
 * 1-based row from the shared result, and TBrwSelect builds the grid's columns, widths and colours
 * around it. The constructor clears Ds and Picture, so callers set Ds, Picture and Captions after
 * construction and then call Create, which builds the model. Enter or a double click chooses a row
 * and Esc posts a close, while a left drag on the right border strip changes only the width.
 */
#include "vido/controls/tbrwselect.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "runtime/text.h"

namespace vido {

namespace {

// Colour numbers of the list's columns.
constexpr long kHeadBg = 0, kHeadFg = 9, kCellBg = 0, kCellFg = 2, kCursorBg = 3, kCursorFg = 0;
// Gives the pixels left around the grid, which are also the width of the right-border strip that
// starts a resize drag.
constexpr int kBorder = 5;  // the sizing border around the grid

}  // namespace

// --- ResultModel ---------------------------------------------------------------------

ResultModel::ResultModel(std::shared_ptr<relata::TResult> ds, std::vector<SelectColumn> columns,
                         QObject* parent)
    : QAbstractTableModel(parent), ds_(std::move(ds)), columns_(std::move(columns)) {}

int ResultModel::rowCount(const QModelIndex& parent) const {
    // A missing result, or any child index, gives 0 rows, so the model stays flat.
    return parent.isValid() || !ds_ ? 0 : int(ds_->rows);
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ds_) return {};
    const SelectColumn& c = columns_[std::size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole: {
            // Grid row 0 is read as result row 1.
            const rt::Value v = ds_->FieldGet(c.position, long(index.row()) + 1);
            // Fixed-width texts come padded; the padding is no part of what is shown.
            const std::string text =
                c.picture.empty() ? rt::RTrim(v.ToText()) : platform::Transform(v, c.picture);
            return QString::fromStdString(text);
        }
        case Qt::TextAlignmentRole:
            // Numbers align right and everything else aligns left, in cells and headings alike.
            return int((c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::BackgroundRole: return platform::ColorOf(kCellBg);
        case Qt::ForegroundRole: return platform::ColorOf(kCellFg, true);
        default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation o, int role) const {
    // Answers only column headings; the vertical header is hidden in Create.
    if (o != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    const SelectColumn& c = columns_[std::size_t(section)];
    if (role == Qt::DisplayRole) return QString::fromStdString(c.heading);
    if (role == Qt::TextAlignmentRole)
        return int((c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

// --- TBrwSelect ------------------------------------------------------------------------

TBrwSelect::TBrwSelect(QWidget* /*parent: the desktop*/, QWidget* owner, QPoint pos, QSize size,
                       const PresParams& pp, bool visible)
    : platform::Dialog(owner, Qt::Dialog | Qt::FramelessWindowHint), pos_(pos) {
    ApplyPresParams(this, pp);
    // Mouse tracking lets mouseMoveEvent see moves with no button pressed, so the cursor can
    // change over the right border.
    setMouseTracking(true);
    resize(size);
    platform::SetPos(this, pos);

    Brw = new QTableView(this);
    QPalette p = Brw->palette();
    p.setColor(QPalette::Highlight, platform::ColorOf(kCursorBg));
    p.setColor(QPalette::HighlightedText, platform::ColorOf(kCursorFg, true));
    Brw->setPalette(p);
    Brw->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // not sizable by the user
    Brw->installEventFilter(this);
    connect(Brw, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click below the last row gives an invalid index and does nothing.
        if (i.isValid()) SetModalResult(platform::MRESULT_OK);
    });
    // When the dialog signals displayFocus, keyboard focus goes to the grid so that arrows and
    // Enter reach it.
    connect(this, &platform::Dialog::displayFocus, this, [this] { platform::SetAppFocus(Brw); });
    PlaceGrid();
    Ds.reset();
    Picture = rt::Value();
    if (visible) show();
}

TBrwSelect* TBrwSelect::Create() {
    Brw->setSelectionBehavior(QAbstractItemView::SelectRows);  // row cursor
    Brw->setSelectionMode(QAbstractItemView::SingleSelection);
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Brw->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Brw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Brw->verticalHeader()->hide();
    Brw->setShowGrid(true);

    const QFont f = font();
    const QFontMetrics fm(f);
    std::vector<SelectColumn> cols;
    if (Ds) {
        // Picture's entries are read from the underlying array, where column i sits at i - 1,
        // while Captions is read through the 1-based Value index.
        const rt::Array* pics = Picture.IsArray() ? Picture.Arr().get() : nullptr;
        long i = 0;
        for (const std::string& name : Ds->FieldNames) {
            ++i;
            SelectColumn c;
            c.name = name;
            c.heading = name;
            if (Captions.IsArray() && std::size_t(i) <= Captions.Size() &&
                Captions[std::size_t(i)].IsText() && !Captions[std::size_t(i)].Text().empty())
                c.heading = Captions[std::size_t(i)].Text();
            c.position = i;
            // The type comes from the current row's value, so an empty result makes every column
            // non-numeric.
            c.numeric = Ds->Exist() && Ds->FieldGet(i).Kind() == 'N';
            // A number gives the width in characters. A non-empty text is a picture whose length
            // is the width, so a six-character picture gives 6. Anything else leaves the width at
            // 0.
            if (pics && !pics->empty() && std::size_t(i) <= pics->size()) {
                const rt::Value& e = (*pics)[std::size_t(i - 1)];
                if (e.IsNumber()) c.width = int(e.Int());
                else if (e.IsText() && !e.Text().empty()) {
                    c.picture = e.Text();
                    c.width = int(rt::Len(e.Text()));
                }
            }
            cols.push_back(std::move(c));
        }
    }
    // The model shares the result with the dialog and is owned by it.
    model_ = new ResultModel(Ds, cols, this);
    Brw->setModel(model_);

    // Headings: raised cells in colour 9 on colour 0.
    Brw->horizontalHeader()->setStyleSheet(
        QString("QHeaderView::section { background-color: %1; color: %2; border: 1px outset %3;"
                " padding: 0 2px; }")
            .arg(platform::ColorOf(kHeadBg).name(), platform::ColorOf(kHeadFg, true).name(),
                 platform::ColorOf(7).name()));
    Brw->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Brw->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        int chars = cols[i].width;
        // A width of 0 takes the longer of the heading and the first row's shown text. For
        // example, heading "iznos" (5) over "1234.50" (7) gives 7 characters.
        if (chars <= 0) {
            chars = int(rt::Len(cols[i].heading));
            if (Ds && Ds->Exist())
                chars = std::max(chars,
                                 int(rt::Len(model_->data(model_->index(0, int(i)), Qt::DisplayRole)
                                                 .toString()
                                                 .toStdString())));
        }
        // Never narrower than the heading: "tarifa" over a one-digit column stays whole.
        const QFontMetrics head(Brw->horizontalHeader()->font());
        const int headPx = head.horizontalAdvance(QString::fromStdString(cols[i].heading)) + 12;
        // The section gets characters times the average character width plus 8 pixels. It is
        // raised to the heading's own width plus 12 pixels when that is wider.
        Brw->horizontalHeader()->resizeSection(int(i),
                                               std::max(chars * fm.averageCharWidth() + 8, headPx));
    }

    // The result's cursor follows the grid's row cursor.
    connect(Brw->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // This is connected only after setModel, because setting a model replaces the
                // grid's selection model.
                if (Ds && cur.isValid()) Ds->GoTo(long(cur.row()));
            });
    // The cursor starts on the first row. An empty result gets no current cell, so Enter does
    // nothing.
    if (Ds && Ds->Exist()) {
        Ds->GoTop();
        Brw->setCurrentIndex(model_->index(0, 0));
    }
    return this;
}

void TBrwSelect::SetMinSize(QSize s) { setMinimumSize(s); }
void TBrwSelect::SetMaxSize(QSize s) { setMaximumSize(s); }

// For example, a 300x200 window gives a grid at (5,5) sized 290x190. A window under 10 pixels
// gives the grid 0 in that direction, never a negative size.
void TBrwSelect::PlaceGrid() {
    // The drawing area lies inside the sizing border; the grid is 10 pixels smaller than
    // the window in each direction.
    Brw->setGeometry(kBorder, kBorder, std::max(0, width() - 2 * kBorder),
                     std::max(0, height() - 2 * kBorder));
}

void TBrwSelect::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        platform::PostClose(this);
        return;
    }
    // Other keys are ignored, so they pass on to the parent widget.
    e->ignore();
}

bool TBrwSelect::eventFilter(QObject* watched, QEvent* e) {
    // The grid's keys reach this filter first, so Enter and Esc are caught before the table view
    // acts on them.
    if (watched == Brw && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter chooses only when the grid has a current cell; otherwise the key goes on to the
        // base filter.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            Brw->currentIndex().isValid()) {
            SetModalResult(platform::MRESULT_OK);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            platform::PostClose(this);
            return true;
        }
    }
    return platform::Dialog::eventFilter(watched, e);
}

void TBrwSelect::resizeEvent(QResizeEvent* e) {
    platform::Dialog::resizeEvent(e);
    // Every resize, a border drag included, refits the grid.
    PlaceGrid();
}

// The strip is the last kBorder pixels of the width, over the whole height.
bool TBrwSelect::OnRightBorder(QPoint p) const { return p.x() >= width() - kBorder; }

void TBrwSelect::mousePressEvent(QMouseEvent* e) {
    // A left press on the right border starts a drag and is not passed on.
    if (e->button() == Qt::LeftButton && OnRightBorder(e->position().toPoint())) {
        dragFrom_ = int(e->globalPosition().x());
        dragWidth_ = width();
        return;
    }
    platform::Dialog::mousePressEvent(e);
}

void TBrwSelect::mouseMoveEvent(QMouseEvent* e) {
    if (dragFrom_ >= 0) {
        // For example, with width 400 and a drag begun at x 900, the mouse at 950 gives width 450,
        // held within the minimum and maximum width.
        const int w = std::clamp(dragWidth_ + int(e->globalPosition().x()) - dragFrom_,
                                 minimumWidth(), maximumWidth());
        resize(w, height());
        return;
    }
    // With no drag under way, the cursor shows a horizontal sizing arrow over the border.
    setCursor(OnRightBorder(e->position().toPoint()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    platform::Dialog::mouseMoveEvent(e);
}

void TBrwSelect::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing any button ends a drag.
    dragFrom_ = -1;
    platform::Dialog::mouseReleaseEvent(e);
}

}  // namespace vido
