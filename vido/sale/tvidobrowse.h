#pragma once
// The receipt-lines grid of the sale window: rows straight from a data set, a bold heading,
// alternating row colours, a highlighted current row, and a font whose size follows the
// grid's width (rebuilt on every resize). It redraws itself from the data set's change
// notifications and owns its data set from Create on.

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "relata/dataset.h"
#include "runtime/value.h"
#include "vido/controls/dsbrowsecolumns.h"

namespace vido {

class DsModel;

class TVidoBrowse : public QTableView, public relata::DataSetView {
    Q_OBJECT
public:
    // Lower-left position in the parent (y upwards) and size; hidden until OnLoad.
    TVidoBrowse(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});
    ~TVidoBrowse() override;

    // --- members the owner sets before Create ----------------------------------------
    std::shared_ptr<relata::DataSet> DataSet;
    std::string FntName = "Courier New CE";
    int FntSize = 8;
    QFont FntHa;  // heading font, bold
    QFont FntDa;  // data-row font
    // Current-row, even-row and odd-row backgrounds (colour numbers).
    std::array<long, 3> ColorSchema{5, 0, 0};
    std::vector<std::string> ColNames;              // empty: every data-set column but "oid"
    rt::Value ColPictures = rt::Value::NewArray();  // per name: picture text or width
    int ColRows = 0;                                // sum of the widths, in characters

    // --- protocol ---------------------------------------------------------------------
    TVidoBrowse* Create();
    void OnLoad();
    // Builds the columns for a grid of that size (invalid size: the current one).
    void CreateColumn(QSize size = {});
    void OnResize(QSize newSize);
    void Destroy();
    void RefreshAll();
    void RefreshCurrent();
    void GoBottom();
    void GoTop();

    // relata::DataSetView
    void HandleEvent(long nEvent, const rt::Value& mp1, const rt::Value& mp2) override;

    // --- for the owner and tests -------------------------------------------------------
    const std::vector<DsColumn>& Columns() const { return columns_; }
    // The cell rectangle of the current row in the given column (1-based), in the grid's
    // viewport, Qt coordinates.
    QRect CurrentCellRect(int column) const;
    // Row position of the cursor within the visible rows (1 = top).
    int RowPos() const;
    // Full redraws and single-row redraws so far.
    int FullRedraws() const { return fullRedraws_; }
    int RowRedraws() const { return rowRedraws_; }

    // Point size for a width in pixels and a total of `chars` characters.
    static int FittedFontSize(int width, int chars);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void ShowCursorOn(long n);
    void FitFonts(QSize size);
    int CellPadding() const;
    void ApplyColors();

    std::vector<DsColumn> columns_;
    SchemaColors colors_{};
    DsModel* model_ = nullptr;
    bool created_ = false;
    bool syncing_ = false;
    int fullRedraws_ = 0;
    int rowRedraws_ = 0;
};

}  // namespace vido
