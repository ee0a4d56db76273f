#pragma once
// The grid's rows as Qt reads them: straight from the data set's stored rows by row number
// (DataSet::Cell), never through its cursor and never copied. Qt asks for any row at any
// time; the data set's current row stays where the program put it.
//
// The model keeps the row count Qt was last told about; the grid tells it of each change:
// rows appended at the end (inserted without a reset), one row changed, or everything.

#include <QAbstractTableModel>
#include <QPixmap>

#include <array>
#include <vector>

#include "relata/dataset.h"
#include "vido/controls/dsbrowsecolumns.h"

namespace vido {

class DsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DsModel(const std::vector<DsColumn>& columns, const SchemaColors& colors,
            QObject* parent = nullptr);

    // Points the model at a data set (nullptr: none) and resets it.
    void SetDataSet(relata::DataSet* ds);
    relata::DataSet* DataSet() const { return ds_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Rows were added at the end of the data set: inserted, no reset (a shrunken data set
    // resets instead).
    void RowsAppended();
    // Row n (1-based) changed in place.
    void RowChanged(long n);
    // Anything may have changed: a reset.
    void RefreshAll();
    // Headings or footers changed.
    void HeadersChanged();

    // The text a cell shows (picture or plain text; "" for a logical column).
    QString CellText(long row, int column) const;
    // Resource number of a logical cell's bitmap, as the data set's ImgBlock gives it: 21
    // true, 20 false, 22 empty.
    static int LogicalBitmap(const rt::Value& v);

private:
    const std::vector<DsColumn>& columns_;
    const SchemaColors& colors_;
    relata::DataSet* ds_ = nullptr;
    int rows_ = 0;
    std::array<QPixmap, 3> bitmaps_;  // 20, 21, 22
};

}  // namespace vido
