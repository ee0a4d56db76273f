// The data-set grid's user operations: sorting by headings, the value list of a column,
// copying to the clipboard and maximising over the parent.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <set>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "runtime/collate.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/export.h"

namespace vido {

// --- sorting -------------------------------------------------------------------------

void TDsBrowse::DoSort(int column) { DoSort(column, QApplication::keyboardModifiers()); }

// Ctrl drops this column from the sort. Otherwise, without Shift, every other column's sort is
// cleared first, then this column toggles between ascending (1) and descending (2). Only aSort's
// first entry sets the data set's index; the later entries only mark their headings. Example: a
// plain click on a column at 1 clears the others and sets 2; the next click sets 1.
void TDsBrowse::DoSort(int column, Qt::KeyboardModifiers mods) {
    if (column < 0 || column >= int(columns_.size())) return;
    DsColumn& col = columns_[std::size_t(column)];
    const std::string heading = col.heading;
    // Removes every aSort pair with this heading text, because aSort is keyed by heading text and
    // not by column.
    auto drop = [this](const std::string& h) {
        aSort.erase(
            std::remove_if(aSort.begin(), aSort.end(), [&](const auto& p) { return p.first == h; }),
            aSort.end());
    };
    auto pair = [this](const std::string& h) {
        return std::find_if(aSort.begin(), aSort.end(),
                            [&](const auto& p) { return p.first == h; });
    };

    // Ctrl takes precedence: the column is unsorted even when Shift is also held.
    if (mods & Qt::ControlModifier) {
        col.sortState = 0;
        drop(heading);
    } else {
        if (!(mods & Qt::ShiftModifier)) {
            for (DsColumn& other : columns_) {
                // Columns sharing the clicked heading keep their state, since they share its aSort
                // entry.
                if (other.heading == heading) continue;
                other.sortState = 0;
                drop(other.heading);
            }
        }
        // A column at 0 or 2 becomes 1; a column at 1 becomes 2.
        col.sortState = col.sortState == 1 ? 2 : 1;
        auto it = pair(heading);
        // A new heading goes to the end, so a Shift click never replaces the first entry, which
        // decides the index.
        if (it == aSort.end()) aSort.push_back({heading, col.sortState});
        else it->second = col.sortState;
    }

    // With nothing in aSort the data set returns to record order by "RecId", the same text GetSort
    // reports.
    if (DataSet) {
        if (aSort.empty()) DataSet->IndexOn(rt::Value("RecId"), "asc");
        else
            DataSet->IndexOn(rt::Value(aSort.front().first),
                             aSort.front().second == 1 ? "asc" : "des");
    }
    // Rereads the visible rows in the new order; the heading repaint shows the changed arrows.
    RefreshAll();
    header_->viewport()->update();
}

// Example: aSort {{"Naziv", 2}} gives "Naziv des".
std::string TDsBrowse::GetSort() const {
    if (aSort.empty()) return "RecId asc";
    return aSort.front().first + (aSort.front().second == 1 ? " asc" : " des");
}

// --- value list --------------------------------------------------------------------------

std::vector<std::string> TDsBrowse::FilterValues(int column) const {
    // "*" is always the first item, even without a data set or with an out-of-range column.
    std::vector<std::string> items{"*"};
    if (!DataSet || column < 0 || column >= int(columns_.size())) return items;
    const DsColumn& col = columns_[std::size_t(column)];
    struct Less {
        bool operator()(const rt::Value& a, const rt::Value& b) const {
            return relata::CellLess(a, b);
        }
    };
    // Values that CellLess orders neither way count as one entry.
    std::set<rt::Value, Less> distinct;
    for (long r = 1; r <= DataSet->RowCount(); ++r) distinct.insert(DataSet->Cell(r, col.position));
    // Texts in Serbian order, as the grid sorts them.
    std::vector<std::pair<std::string, rt::Value>> values;
    for (const rt::Value& v : distinct)
        values.emplace_back(v.IsText() ? rt::CollationKey(v.Text()) : std::string(), v);
    // Two texts compare by their collation keys; any pair with a non-text value falls back to
    // CellLess.
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
        if (a.second.IsText() && b.second.IsText()) return a.first < b.first;
        return relata::CellLess(a.second, b.second);
    });
    for (const auto& [key, v] : values) {
        // Numbers are left out when the column has no picture, so such a column offers only "*".
        if (v.IsNumber()) {
            // Numbers only through the column's text picture.
            if (!col.picture.empty()) items.push_back(platform::Transform(v, col.picture));
        } else if (v.IsLogical()) {
            items.push_back(v.Bool() ? "T" : "F");
        } else if (v.IsText()) {
            items.push_back(v.Text());
        } else {
            items.push_back(v.ToText());
        }
    }
    return items;
}

// Returns "" for an out-of-range column or when the list is cancelled; the list is 20 pixels wider
// than the heading strip and 200 high.
std::string TDsBrowse::DoFilter(int column) {
    if (column < 0 || column >= int(columns_.size())) return {};
    const std::vector<std::string> items = FilterValues(column);

    const QRect strip = header_->StripRect(column);
    platform::Dialog dlg(this, Qt::Dialog | Qt::FramelessWindowHint);
    dlg.setProperty("modalText", QString::fromStdString(columns_[std::size_t(column)].heading));
    const QSize size(strip.width() + 20, 200);
    dlg.SetDrawingAreaSize(size);
    // Drops down from the strip: 6 pixels to the right, its top 4 pixels above the strip's
    // lower edge.
    const QPoint below = header_->mapToGlobal(QPoint(strip.left(), strip.bottom() + 1));
    dlg.move(below + QPoint(6, -4));

    auto* list = new QListWidget(&dlg);
    // The list fills the lower 196 pixels, 4 pixels narrower than the drawing area.
    list->setGeometry(0, size.height() - 196, size.width() - 4, 196);
    list->setFont(
        platform::FontOf(QString::fromStdString(std::to_string(FntSize) + ".Courier New CE")));
    for (const std::string& s : items) list->addItem(QString::fromStdString(s));
    // The first row is preselected, so Enter without moving returns "*".
    list->setCurrentRow(0);
    // Enter or a double click on an item closes the dialog with OK.
    connect(list, &QListWidget::itemActivated, &dlg,
            [&dlg] { dlg.SetModalResult(platform::MRESULT_OK); });
    connect(&dlg, &platform::Dialog::displayFocus, list, [list] { list->setFocus(); });

    if (dlg.ShowModal(list) != platform::MRESULT_OK || !list->currentItem()) return {};
    // The choice is offered to the screen only; the rows are not filtered.
    return list->currentItem()->text().toStdString();
}

// --- copying -------------------------------------------------------------------------------

std::string TDsBrowse::Copy(const std::string& what) {
    long count = 0;
    std::string text;
    if (DataSet) {
        const relata::DataSet& ds = *DataSet;
        // Both helpers export one line through EXPORTDATA: line from one row's cells of the given
        // columns, names from their column names.
        auto line = [&](long row, const std::vector<const DsColumn*>& cols) {
            auto arr = rt::Value::NewArray();
            for (const DsColumn* c : cols) arr.Arr()->push_back(ds.Cell(row, c->position));
            return EXPORTDATA(arr, "C");
        };
        auto names = [](const std::vector<const DsColumn*>& cols) {
            auto arr = rt::Value::NewArray();
            for (const DsColumn* c : cols) arr.Arr()->push_back(rt::Value(c->name));
            return EXPORTDATA(arr, "C");
        };
        std::vector<const DsColumn*> all;
        for (const DsColumn& c : columns_) all.push_back(&c);
        std::vector<const DsColumn*> current;
        // The current column is clamped into range: with no current index (column -1) the first
        // column is used.
        if (!columns_.empty())
            current.push_back(&columns_[std::size_t(
                std::clamp(currentIndex().column(), 0, int(columns_.size()) - 1))]);
        // "ALL" is all columns and rows, "ROW" all columns of the current record, "COL" the
        // current column for all rows, "FLD" the current column's cell of the current record; any
        // other text copies nothing.
        const bool allRows = what == "ALL" || what == "COL";
        const auto& cols = (what == "COL" || what == "FLD") ? current : all;
        if (what == "ALL" || what == "ROW" || what == "COL" || what == "FLD") {
            text = names(cols);
            if (allRows) {
                // The heading line is not counted, so count equals the row count.
                for (long r = 1; r <= ds.RowCount(); ++r, ++count) text += line(r, cols);
            } else {
                // The single row is the data set's current record (RecNo), not read from the grid.
                text += line(ds.RecNo(), cols);
                count = 1;
            }
        }
    }
    // Runs even without a data set or with an unknown request; then the text is empty and the
    // message reports 0.
    CLIPBOARDPUT(text);
    rt::MsgBox("Kopirano " + std::to_string(count) + " stavki.", "Obavestenje");
    return text;
}

// --- view size -------------------------------------------------------------------------------

void TDsBrowse::MinMax() {
    // Toggles lState: maximising saves the position and size in aPS and covers the parent;
    // restoring puts them back.
    QWidget* parent = parentWidget();
    if (!parent) return;
    const auto children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const auto acts = MnuAkc->actions();
    if (!lState) {
        aPS = std::make_pair(platform::CurrentPos(this), size());
        // The grid is among these direct children and is hidden too; show() below brings it back
        // at its new size.
        for (QWidget* w : children)
            if (!w->isWindow()) w->hide();
        platform::SetPosAndSize(this, QPoint(0, 0), parent->size());
        show();
        // Actions 7 and 8 are enabled in opposite states, and only when the menu has at least nine
        // actions.
        if (acts.size() >= 9) {
            acts[7]->setEnabled(false);
            acts[8]->setEnabled(true);
        }
        lState = true;
    } else {
        hide();
        if (aPS) platform::SetPosAndSize(this, aPS->first, aPS->second);
        for (QWidget* w : children)
            if (!w->isWindow() && w != focusFrame_) w->show();
        if (focusFrame_ && hasFocus()) OnFocusIn();
        if (acts.size() >= 9) {
            acts[7]->setEnabled(true);
            acts[8]->setEnabled(false);
        }
        lState = false;
    }
}

}  // namespace vido
