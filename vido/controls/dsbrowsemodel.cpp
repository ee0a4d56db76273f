/*
 * Serves a data set's stored rows to Qt's table views. Each cell is read by its 1-based record
 * number through DataSet::Cell, formatted by its entry in the shared column list and coloured from
 * the schema colours. The model caches only the row count it last announced to Qt. The owner
 * reports changes through SetDataSet, RowsAppended, RowChanged, RefreshAll and HeadersChanged, and
 * each of these emits the matching Qt reset, insert or change signal so that attached views stay
 * in step.
 */
#include "vido/controls/dsbrowsemodel.h"

#include "platform/gui/colors.h"
#include "platform/gui/picture.h"
#include "platform/gui/resources.h"
#include "runtime/text.h"

namespace vido {

DsModel::DsModel(const std::vector<DsColumn>& columns, const SchemaColors& colors, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), colors_(colors) {
    // The images are stored in resource order, so a LogicalBitmap result minus 20 is the array
    // index: 20 gives 0, 21 gives 1 and 22 gives 2.
    bitmaps_ = {platform::ResBitmap(20), platform::ResBitmap(21), platform::ResBitmap(22)};
}

void DsModel::SetDataSet(relata::DataSet* ds) {
    // The reset brackets the swap so that views drop every index they hold before the row count
    // changes. A null data set leaves zero rows.
    beginResetModel();
    ds_ = ds;
    rows_ = ds_ ? int(ds_->RowCount()) : 0;
    endResetModel();
}

int DsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

int DsModel::LogicalBitmap(const rt::Value& v) {
    // The data set's ImgBlock with its default bitmaps, read for any row without moving the
    // data set's cursor: 22 for an empty value, 21 for true, 20 for false.
    if (v.IsNil()) return 22;
    return v.Bool() ? 21 : 20;
}

QString DsModel::CellText(long row, int column) const {
    if (!ds_ || column < 0 || column >= int(columns_.size())) return {};
    const DsColumn& c = columns_[std::size_t(column)];
    if (c.logical) return {};
    // Here row is a 1-based record number, not a Qt row.
    const rt::Value& v = ds_->Cell(row, c.position);
    // A picture formats the value before the NIL check, so an empty value still goes through
    // Transform.
    if (!c.picture.empty()) return QString::fromStdString(platform::Transform(v, c.picture));
    if (v.IsNil()) return {};
    // Fixed-width texts (char(40)) come padded: measured with the blanks, every name would
    // be cut to the column with an ellipsis.
    if (v.IsText()) return QString::fromStdString(rt::RTrim(v.Text()));
    return QString::fromStdString(v.ToText());
}

QVariant DsModel::data(const QModelIndex& index, int role) const {
    // Rows beyond the count last announced to Qt return nothing, even when the data set already
    // holds them.
    if (!ds_ || !index.isValid() || index.row() >= rows_) return {};
    const DsColumn& c = columns_[std::size_t(index.column())];
    const long row = long(index.row()) + 1;  // the record number
    switch (role) {
        case Qt::DisplayRole: return CellText(row, index.column());
        case Qt::DecorationRole:
            if (c.logical)
                return bitmaps_[std::size_t(LogicalBitmap(ds_->Cell(row, c.position)) - 20)];
            return {};
        case Qt::TextAlignmentRole: return int(c.align | Qt::AlignVCenter);
        case Qt::FontRole: return c.font;
        case Qt::ForegroundRole: return platform::ColorOf(c.fg, true);
        // Qt row 0 is record 1, which is odd, so it takes kDatEx; Qt row 1 takes kDatBg.
        case Qt::BackgroundRole:
            // Even record numbers colour 6, odd ones colour 7.
            return platform::ColorOf(row % 2 == 0 ? colors_[kDatBg] : colors_[kDatEx]);
        default: return {};
    }
}

QVariant DsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    const DsColumn& c = columns_[std::size_t(section)];
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(c.heading);
        case Qt::TextAlignmentRole: return int(c.headAlign | Qt::AlignVCenter);
        case Qt::FontRole: return c.headFont;
        case Qt::ForegroundRole: return platform::ColorOf(c.headFg, true);
        case Qt::BackgroundRole: return platform::ColorOf(c.headBg);
        default: return {};
    }
}

void DsModel::RowsAppended() {
    const int now = ds_ ? int(ds_->RowCount()) : 0;
    // An insert signal cannot express removed rows, so a shrunken data set is reset instead.
    if (now < rows_) {
        RefreshAll();
        return;
    }
    if (now == rows_) return;
    // For example, with 10 rows announced and 13 now held, rows 10 to 12 are inserted. The views
    // keep their scroll position and selection.
    beginInsertRows(QModelIndex(), rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

void DsModel::RowChanged(long n) {
    // n is 1-based and maps to Qt row n - 1 across every column. Numbers out of range are ignored,
    // and so is a model with no columns, so no invalid index is ever built.
    if (n < 1 || n > rows_ || columns_.empty()) return;
    emit dataChanged(index(int(n - 1), 0), index(int(n - 1), int(columns_.size()) - 1));
}

void DsModel::RefreshAll() {
    beginResetModel();
    rows_ = ds_ ? int(ds_->RowCount()) : 0;
    endResetModel();
}

void DsModel::HeadersChanged() {
    // With no columns the range would end at -1, so nothing is emitted.
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

}  // namespace vido
