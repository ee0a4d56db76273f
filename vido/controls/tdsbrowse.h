#pragma once
// The grid in which the screens show a data set (TPgTable or THash). It builds its columns
// from the data set's structure and the screen's lists, colours itself from a named colour
// schema, sorts by its headings, offers each column's values, copies to the clipboard,
// maximises over its window, and follows every change of its data set: the data set calls
// HandleEvent inside its own operation and the grid shows the changed rows when it returns.
//
// The grid reads rows straight from the data set (no copy, no cursor move); the data set's
// cursor follows the grid's row cursor when the user moves it, and the grid follows the
// data set's cursor on each change notification.
//
// From Create on the grid owns its data set: Destroy (and the grid's destruction) destroys it.
// Destroy also removes the grid itself (deleted once control is back in the event loop).

#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "relata/dataset.h"
#include "runtime/value.h"
#include "vido/controls/dsbrowsecolumns.h"
#include "vido/controls/presparams.h"

class QMenu;

namespace vido {

class DsModel;
class DsHeader;
class DsFooter;

class TDsBrowse : public QTableView, public relata::DataSetView {
    Q_OBJECT
public:
    // parent, owner (unused: the grid lives in its parent), lower-left position in the
    // parent (y upwards), size, presentation parameters, visibility (the grid is shown at
    // the end of Create whatever it says).
    TDsBrowse(QWidget* parent = nullptr, QWidget* owner = nullptr, QPoint pos = {}, QSize size = {},
              const PresParams& pp = {}, bool visible = false);
    ~TDsBrowse() override;

    // --- members ---------------------------------------------------------------------
    std::array<QPixmap, 3> aBmp;                     // ascending, descending, none
    std::vector<std::pair<std::string, int>> aSort;  // {heading text, 1 asc / 2 des}
    bool lState = false;                             // maximised
    std::optional<std::pair<QPoint, QSize>> aPS;     // position and size before maximising
    QMenu* MnuAkc = nullptr;                         // "Akcije"
    std::shared_ptr<relata::DataSet> DataSet;
    int FntSize = 8;
    SchemaColors aColorSchema{};
    std::string ColorSchema = "DEFAULT";
    rt::Value ColNames = rt::Value::NewArray();
    rt::Value ColPictures = rt::Value::NewArray();
    rt::Value ColAttrib = rt::Value::NewArray();
    rt::Value ColToolTip = rt::Value::NewArray();
    bool Footter = true;
    // The platform grid's own settings and callbacks that screens set before Create.
    bool SizeCols = true;                          // columns resizable by the user
    std::function<void(long recNo)> ItemMarked;    // the user moved the row cursor
    std::function<void(long recNo)> ItemSelected;  // Enter or a double click on a row
    std::function<void(int keyCode)> KeyBoard;     // every key, before the grid handles it

    // --- construction ----------------------------------------------------------------
    TDsBrowse* Create();
    void Destroy();
    void BfrCreate();
    void AftCreate();
    void CreateColumn();

    // --- focus frame, sorting, value list, copy, view size ----------------------------
    void OnFocusIn();
    void OnFocusOut();
    // Sorts by a column (0-based); mods as held at the click.
    void DoSort(int column, Qt::KeyboardModifiers mods);
    void DoSort(int column);
    std::string GetSort() const;
    // The value list of a column (0-based): the texts it offers, "*" first; shows them
    // modally and returns the chosen text ("" when cancelled).
    std::vector<std::string> FilterValues(int column) const;
    std::string DoFilter(int column);
    // "ALL", "ROW", "COL" or "FLD": copies to the clipboard and reports the count. Returns
    // the text copied.
    std::string Copy(const std::string& what);
    void MinMax();

    void SetCaption(const std::string& where, const std::string& colName, const rt::Value& value);
    void SetCaption(const std::string& colName, const rt::Value& value) {
        SetCaption("H", colName, value);
    }

    // relata::DataSetView
    void HandleEvent(long nEvent, const rt::Value& mp1, const rt::Value& mp2) override;
    void Resize(QSize oldSize, QSize newSize);
    // Reads every visible row anew and puts the grid's cursor on the data set's row.
    void RefreshAll();
    // The named columns as wide as their heading, footer and every row's text need, in
    // their own fonts: no wider, so the columns after them come into view.
    void FitColumns(const std::vector<std::string>& names);
    // Keeps the given columns (1-based) at the left edge while the grid scrolls sideways: the
    // run of listed columns from the first one, no more than the grid has; none: nothing.
    void SetLeftFrozen(const std::vector<int>& columns);
    // The view that shows the kept columns over the grid; none before SetLeftFrozen.
    QTableView* FrozenView() const { return frozen_; }
    int FrozenColumns() const { return frozenCount_; }

    // --- for screens and tests ---------------------------------------------------------
    const std::vector<DsColumn>& Columns() const { return columns_; }
    const std::vector<ColumnSettings>& Settings() const { return settings_; }
    DsModel* Model() const { return model_; }
    DsHeader* Header() const { return header_; }
    DsFooter* Footer() const { return footer_; }
    QWidget* FocusFrame() const { return focusFrame_; }
    // The grid's row cursor as a record number (1-based), 0 when none.
    long CursorRow() const;
    // Model resets so far (appends must not cause one).
    int Resets() const { return resets_; }

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void GoBottom();
    // Puts the grid's cursor on record n without moving the data set's cursor.
    void ShowCursorOn(long n);
    void PlaceFooter();
    // The kept columns' view: their widths, hidden others, its place over the grid.
    void PlaceFrozen();
    // The kept columns' rows at the same height as the grid's.
    void AlignFrozenRows();
    void AlignTopRow();

    std::vector<DsColumn> columns_;
    std::vector<ColumnSettings> settings_;
    DsModel* model_ = nullptr;
    DsHeader* header_ = nullptr;
    DsFooter* footer_ = nullptr;
    QWidget* focusFrame_ = nullptr;
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    bool created_ = false;
    bool syncing_ = false;  // the grid follows the data set: no cursor move back
    bool stale_ = false;    // a change came while hidden
    bool inGeometries_ = false;
    bool inDestructor_ = false;
    bool destroyed_ = false;
    int resets_ = 0;
};

}  // namespace vido
