/*
 * Shows a relata data set as a read-only table where one whole row is selected at a time. A
 * DsModel reads the rows, while CreateColumn turns the column names, pictures and widths into
 * DsColumn entries and sizes the fonts so that the summed character widths fit the grid. The data
 * set's 1-based cursor and the view's 0-based rows are kept in step both ways: a cursor move by
 * the cashier calls GoTo, and ShowCursorOn moves the view with syncing_ set so that move is not
 * sent back. After Create and OnLoad, the data set's notifications arrive through HandleEvent, and
 * each real resize rebuilds the columns.
 */
#include "vido/sale/tvidobrowse.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/controls/dsbrowsemodel.h"

namespace vido {

namespace {

// Reads the type letter from the third field of the column's structure row; an empty type counts
// as 'C'.
char TypeOf(const relata::DataSet& ds, long pos) {
    const rt::Value row = ds.Structure()[std::size_t(pos)];
    const std::string t = row[2].Text();
    return t.empty() ? 'C' : t[0];
}

// The declared length comes from the fourth field of the same structure row.
long LengthOf(const relata::DataSet& ds, long pos) {
    return long(ds.Structure()[std::size_t(pos)][3].Int());
}

// A picture text counts as its length in characters, a number as itself, and anything else as 0;
// for example "999.99" gives 6.
int EntryWidth(const rt::Value& e) {
    if (e.IsText()) return int(rt::Len(e.Text()));
    if (e.IsNumber()) return int(e.Int());
    return 0;
}

}  // namespace

// The grid stays hidden until OnLoad shows it, and an empty or invalid size keeps Qt's default
// geometry. The fonts built here use the default name and size; Create builds them again from
// FntSize and FntName as they are at that point.
TVidoBrowse::TVidoBrowse(QWidget* parent, QPoint pos, QSize size) : QTableView(parent) {
    setVisible(false);
    if (size.isValid() && !size.isEmpty()) platform::SetPosAndSize(this, pos, size);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    verticalScrollBar()->setTracking(false);  // rows move when the thumb is released
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // not resizable by the user
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    FntHa = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName + " Bold")));
    FntDa = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName)));

    model_ = new DsModel(columns_, colors_, this);
    setModel(model_);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // The cashier moved the cursor: the data set's current line follows.
                if (syncing_ || !DataSet || !cur.isValid()) return;
                DataSet->GoTo(long(cur.row()) + 1);
            });
}

// The data set is destroyed together with the grid.
TVidoBrowse::~TVidoBrowse() {
    if (DataSet) DataSet->Destroy();
}

// Rounds the pixels per character and adds 2; for example 640 pixels over 80 characters gives 8 +
// 2 = 10. With no characters the size is 2.
int TVidoBrowse::FittedFontSize(int width, int chars) {
    if (chars <= 0) return 2;
    return int(std::floor(double(width) / chars + 0.5)) + 2;
}

TVidoBrowse* TVidoBrowse::Create() {
    // Only a TPgTable that is not yet created gets created here; any other kind of data set is
    // used as it is.
    if (DataSet && !DataSet->IsCreated())
        if (auto* pg = dynamic_cast<relata::TPgTable*>(DataSet.get())) pg->Create();
    FntHa = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName + " Bold")));
    FntDa = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName)));
    // From this point on, resizeEvent rebuilds the columns.
    created_ = true;
    OnLoad();
    return this;
}

void TVidoBrowse::OnLoad() {
    CreateColumn();
    show();
    GoTop();
    // Registering here is what makes the data set call HandleEvent when it changes.
    if (DataSet) DataSet->RegisterEvent.push_back(this);
}

void TVidoBrowse::ApplyColors() {
    // Starts from the built-in colours on every call, then the three schema entries fill the
    // selection, even-row and odd-row slots. The palette's Base uses the odd-row colour and
    // Highlight the current-row colour, whether the window is active or not.
    colors_ = BuiltInColors();
    colors_[kSelBg] = ColorSchema[0];
    colors_[kDatBg] = ColorSchema[1];
    colors_[kDatEx] = ColorSchema[2];
    QPalette pal = palette();
    pal.setColor(QPalette::Base, platform::ColorOf(ColorSchema[2]));
    pal.setColor(QPalette::Highlight, platform::ColorOf(ColorSchema[0]));
    pal.setColor(QPalette::HighlightedText, platform::ColorOf(platform::CLR_BLUE, true));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, platform::ColorOf(ColorSchema[0]));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 platform::ColorOf(platform::CLR_BLUE, true));
    setPalette(pal);
}

void TVidoBrowse::CreateColumn(QSize size) {
    if (!size.isValid()) size = this->size();
    ApplyColors();
    columns_.clear();
    if (DataSet) {
        // The names are filled only while the list is empty, so they stay across resizes until
        // Destroy clears them. The comparison is in lower case, so "OID" is left out as well.
        if (ColNames.empty())
            for (long i = 1; i <= DataSet->ColCount(); ++i) {
                const std::string name = DataSet->ColName(i);
                if (rt::Lower(name) != "oid") ColNames.push_back(name);
            }
        // ColRows sums the picture widths, and the point size is fitted to that sum before
        // FitFonts adjusts it further.
        ColRows = 0;
        if (ColPictures.IsArray())
            for (const rt::Value& e : *ColPictures.Arr()) ColRows += EntryWidth(e);
        FntSize = FittedFontSize(size.width(), ColRows);
        for (std::size_t i = 0; i < ColNames.size(); ++i) {
            ColumnSource src;
            src.name = ColNames[i];
            src.position = DataSet->ColPos(src.name);
            // A name the data set does not know gets no column, and the later columns move up one
            // place, so view column i is always columns_[i].
            if (src.position < 1) continue;
            src.type = TypeOf(*DataSet, src.position);
            src.length = LengthOf(*DataSet, src.position);
            // Pictures are 1-based, so ColNames[i] pairs with picture entry i + 1.
            src.picture = ColPictures[i + 1];
            DsColumn c;
            c.name = src.name;
            c.position = src.position;
            c.type = src.type;
            c.logical = src.type == 'L';
            c.heading = HeadingText(src.name);
            // Only non-blank picture text becomes the column's picture; a numeric entry only
            // supplies a width.
            if (src.picture.IsText() && !rt::AllTrim(src.picture.Text()).empty())
                c.picture = src.picture.Text();
            c.width = ColumnWidth(src);
            c.align = src.type == 'N' ? Qt::AlignRight : Qt::AlignLeft;
            c.headAlign = c.align;
            c.fg = platform::CLR_BLACK;
            c.headBg = platform::CLR_DARKGRAY;
            c.headFg = platform::CLR_BACKGROUND;
            c.selFg = platform::CLR_BLUE;
            c.selBg = ColorSchema[0];
            c.font = FntDa;
            c.headFont = FntHa;
            columns_.push_back(c);
        }
    }
    model_->SetDataSet(DataSet.get());
    FitFonts(size);
    const QFontMetricsF fm(FntDa);
    for (int i = 0; i < int(columns_.size()); ++i) {
        DsColumn& c = columns_[std::size_t(i)];
        c.font = FntDa;
        c.headFont = FntHa;
        if (!c.width) continue;
        // The width is the column's characters times the advance of '0', plus padding. For
        // example, 4 characters at 7.2 pixels give ceil(28.8) = 29, and a padding of 7 makes 36.
        const int px = int(std::ceil(*c.width * fm.horizontalAdvance('0'))) + CellPadding();
        setColumnWidth(i, px);
        // A heading wider than its column ("Rbroj" over four digits) gets a smaller size of
        // its own rather than losing its first letters.
        const QString heading = QString::fromStdString(c.heading);
        // The font shrinks by half a point per step and never below 5 points, so a very long
        // heading can still be cut.
        while (c.headFont.pointSizeF() > 5 &&
               QFontMetrics(c.headFont).horizontalAdvance(heading) + CellPadding() > px)
            c.headFont.setPointSizeF(c.headFont.pointSizeF() - 0.5);
    }
    horizontalHeader()->setFont(FntHa);
    // Row height follows the fitted data font and header height follows the fitted bold font.
    verticalHeader()->setDefaultSectionSize(int(std::ceil(fm.height())) + 2);
    horizontalHeader()->setFixedHeight(QFontMetrics(FntHa).height() + 4);
}

int TVidoBrowse::CellPadding() const {
    // The focus-frame margin plus one on each side, plus one more pixel; a margin of 2 gives 7.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
}

void TVidoBrowse::FitFonts(QSize size) {
    // The fitted point size is realised as the face's font at that size, made smaller where
    // this face is wider than the platform's, so the columns fit the width as designed.
    QFont da = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName)));
    QFont ha = platform::FontOf(QString::fromStdString(FontText(FntSize, "." + FntName + " Bold")));
    // Only columns that have a width count toward the characters and toward the per-column
    // padding.
    int chars = 0, cols = 0;
    for (const DsColumn& c : columns_)
        if (c.width) {
            chars += *c.width;
            ++cols;
        }
    // The room is the grid width minus both frames, the vertical scroll bar (which is always on)
    // and each column's padding.
    const double room = size.width() - 2 * frameWidth() -
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) -
                        cols * CellPadding();
    const double need = chars * QFontMetricsF(da).horizontalAdvance('0');
    // The fonts only ever shrink: a grid wider than needed keeps the fitted size. For example,
    // room 500 and need 600 scale by 500/600, so 10 points become about 8.33. With no room left,
    // the size stays as it is.
    if (chars > 0 && need > room && room > 0) {
        const double scale = room / need;
        da.setPointSizeF(da.pointSizeF() * scale);
        ha.setPointSizeF(ha.pointSizeF() * scale);
    }
    FntDa = da;
    FntHa = ha;
}

void TVidoBrowse::OnResize(QSize newSize) {
    // The grid is hidden during the rebuild; the RefreshAll that follows puts the cursor back on
    // the data set's current line.
    hide();
    CreateColumn(newSize);
    show();
    RefreshAll();
}

void TVidoBrowse::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // The first resize has an invalid old size and rebuilds nothing, since OnLoad has already
    // built the columns.
    if (created_ && e->oldSize().isValid() && e->oldSize() != e->size()) OnResize(e->size());
}

void TVidoBrowse::Destroy() {
    // The model is detached before the view can paint again, and clearing created_ stops resizes
    // from rebuilding columns.
    if (DataSet) DataSet->Destroy();
    DataSet.reset();
    model_->SetDataSet(nullptr);
    columns_.clear();
    ColNames.clear();
    created_ = false;
}

void TVidoBrowse::ShowCursorOn(long n) {
    // n is 1-based. Lines out of range, or a grid without columns, leave the view unchanged. The
    // current column is kept.
    if (n < 1 || n > model_->rowCount() || columns_.empty()) return;
    // syncing_ stops the currentRowChanged handler from calling GoTo on the data set in return.
    syncing_ = true;
    const QModelIndex idx = model_->index(int(n - 1), std::max(0, currentIndex().column()));
    setCurrentIndex(idx);
    scrollTo(idx);
    syncing_ = false;
}

void TVidoBrowse::GoBottom() {
    if (!DataSet) return;
    DataSet->GoBottom();
    // The data set moves first, and the view then follows it to the last line.
    ShowCursorOn(DataSet->RowCount());
}

void TVidoBrowse::GoTop() {
    if (!DataSet) return;
    DataSet->GoTop();
    ShowCursorOn(1);
}

void TVidoBrowse::RefreshAll() {
    ++fullRedraws_;
    model_->RefreshAll();
    // An empty data set gets no cursor.
    if (DataSet && DataSet->RowCount() > 0) ShowCursorOn(DataSet->RecNo());
}

void TVidoBrowse::RefreshCurrent() {
    ++rowRedraws_;
    // Only the data set's current line is redrawn.
    if (DataSet) model_->RowChanged(DataSet->RecNo());
}

void TVidoBrowse::HandleEvent(long nEvent, const rt::Value& mp1, const rt::Value& /*mp2*/) {
    if (isHidden()) return;  // hidden: the notification is lost
    // Only data-set events that carry a numeric operation in mp1 are handled; mp2 is never read.
    if (nEvent != relata::kDataSetEvent || !DataSet || !mp1.IsNumber()) return;
    switch (int(mp1.Int())) {
        case relata::kOpAppend:
            // A newly appended line is shown at the bottom with the cursor on it.
            model_->RowsAppended();
            GoBottom();
            break;
        case relata::kOpUpdate:
        case relata::kOpReFreshCurrent: RefreshCurrent(); break;
        case relata::kOpDelete:
            // When the cursor ends up on the last line (for example, after removing the last of 5
            // lines both RecNo and RowCount are 4), the view redraws and goes to the bottom.
            // Otherwise it redraws and keeps the cursor on RecNo.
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

QRect TVidoBrowse::CurrentCellRect(int column) const {
    // With no data set or no rows, the result is an empty rectangle.
    if (!DataSet || DataSet->RowCount() == 0) return {};
    return visualRect(model_->index(int(DataSet->RecNo() - 1), column - 1));
}

int TVidoBrowse::RowPos() const {
    if (!DataSet || DataSet->RowCount() == 0) return 1;
    // rowAt(0) is the 0-based row at the top of the viewport, or -1 when there is none; for
    // example, top row 10 and RecNo 12 give 2.
    const int top = rowAt(0);
    return int(DataSet->RecNo()) - std::max(0, top);
}

}  // namespace vido
