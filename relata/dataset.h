#pragma once
// The data-set protocol both data sets answer (the database data set TPgTable and the
// program's in-memory THash): a table of typed values held in memory with one current row,
// column access by name, a search key, and the change notification the grids live on.
//
// Rows live in Data as an array of row arrays, in their present order (IndexOn sorts them
// in place). An empty data set stores exactly one row, the blank row itself.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "relata/dscolumns.h"
#include "relata/pairsource.h"
#include "runtime/object.h"
#include "runtime/value.h"

namespace relata {

// The dataset change event: the platform's user event base + 100.
constexpr long kDataSetEvent = 134217828;

// Operation codes sent with the change event.
enum DataSetOp : int {
    kOpAppend = 1,
    kOpUpdate = 2,
    kOpDelete = 3,
    kOpZap = 4,
    kOpReFresh = 5,
    kOpReFreshCurrent = 6,
};

// A view of a data set (a grid). The data set calls HandleEvent(kDataSetEvent, op, NIL)
// synchronously after every successful change; the view may read the data set inside.
class DataSetView {
public:
    virtual ~DataSetView();
    virtual void HandleEvent(long nEvent, const rt::Value& mp1, const rt::Value& mp2) = 0;
};

class DataSet : public rt::Object {
public:
    DataSet();
    ~DataSet() override;

    // --- public members ----------------------------------------------------------
    rt::Value Data;                           // array of row arrays
    long Idx = 1;                             // search key column, 0 none
    std::vector<DataSetView*> RegisterEvent;  // views, in registration order (not owned)

    // --- protocol ----------------------------------------------------------------
    virtual void Destroy();
    bool Empty() const { return rows_ == 0; }
    // The writers, per class: a TPgTable takes a row (a TType, or names + values) and
    // writes it to its table; a THash takes names + values and keeps them in memory.
    virtual bool Append(const rt::Value& row, const rt::Value& values = {}) = 0;
    virtual bool Update(const rt::Value& row, const rt::Value& values = {}) = 0;
    virtual bool Delete() = 0;
    virtual void ReFresh() = 0;
    virtual rt::Value ReFreshCurrent() = 0;  // logical for TPgTable, NIL for THash
    virtual bool Zap() = 0;
    void Refresh() { ReFresh(); }
    rt::Value RefreshCurrent() { return ReFreshCurrent(); }
    void GoTop();
    void GoTo(long n);
    void GoBottom();
    long Skip(long n = 1);
    bool Eof() const { return eofMark_; }
    bool Bof() const { return bofMark_; }
    long RecNo() const { return rows_ > 0 ? curTuple_ : 1; }
    long Skipper(double n);
    long Position() const;
    long GoPosition(double percent);

    rt::Value Get(const rt::Value& xColumn) const;
    rt::Value Get(std::string_view name) const;
    rt::Value Get(const char* name) const { return Get(std::string_view(name)); }
    rt::Value Get(const std::string& name) const { return Get(std::string_view(name)); }
    rt::Value Get(long column) const;
    rt::Value Get(int column) const { return Get(long(column)); }
    rt::Value GetField(const rt::Value& xColumn) const { return Get(xColumn); }
    rt::Value GetRow() const;  // the current row array itself, NIL when empty
    // {{prefix + column name as stored, Get(column)}, ...} of the current row.
    rt::Value GetData(std::string_view prefix = "") const;
    rt::Value Block(long xnElement);
    rt::Value ImgBlock(long xnElement, const rt::Value& xnResIdle = 22,
                       const rt::Value& xnResTrue = 21, const rt::Value& xnResFalse = 20);
    long RowCount() const { return rows_; }
    long ColCount() const { return long(names_.size()); }
    virtual std::string ColName(long n) const;
    long ColPos(std::string_view name) const;
    const rt::Value& Structure() const { return Struct_; }
    long IndexOn(const rt::Value& xncColumn, std::string_view direction = "ASCENDING");
    bool Seek(const rt::Value& xSearch);
    bool Found() const { return foundMark_; }
    void Export() {}
    void SendEvent(int nOp);
    bool IsCreated() const { return created_; }

    // Undeclared member read: the column of that name in the current row ("NIL" if none).
    rt::Value GetNoIVar(std::string_view name) override { return Get(name); }
    // Undeclared member write: that column of the current row, in memory only, no event.
    void SetNoIVar(std::string_view name, const rt::Value& value) override;

    // --- direct reads for views: no cursor move, no copy ---------------------------
    // Stored row n (1-based, present order); on an empty data set row 1 is the blank row.
    // Out of range: an empty array.
    const rt::Array& RowAt(long n) const;
    // One cell of a stored row (1-based row and column); NIL outside.
    const rt::Value& Cell(long row, long column) const;
    // A hint for scans over many rows: while a scan reads rows[i] (0-based), starts loading
    // the row a few places on and its cell `column` (1-based), so rows do not wait in turn.
    // The row's own fields and its first cell lie in at most two cache lines, which the
    // first cell's hint covers; a later cell may lie in a third.
    static void ScanAhead(const rt::Array& rows, std::size_t i, std::size_t column) {
        if (i + kScanAhead >= rows.size()) return;
        const rt::Value& row = rows[i + kScanAhead];
        row.Prefetch(1);
        if (column > 1) row.Prefetch(column);
    }
    // How many places ahead a scan asks for rows.
    static constexpr std::size_t kScanAhead = 12;
    // Number of stored rows (1 on an empty data set: the blank row).
    long StoredRows() const;
    // Key column of the present order (0: the order the rows came in) and its direction.
    long IndexColumn() const { return sortedBy_; }
    bool IndexDescending() const { return sortedDesc_; }
    // Column (1-based) of every row as numbers, in the present order, for scans; null on
    // an empty data set or when a cell there is no number. Kept until the rows change.
    const DsNumColumn* NumberColumn(long column) const;
    // Rows changed in place by a caller (through Data or a row GetRow gave): scans drop the
    // typed columns they keep. The data set's own writers say so themselves.
    void Touched() { ++changes_; }

protected:
    // Names compare folded: lower case for TPgTable, upper case for THash.
    virtual std::string FoldName(std::string_view name) const = 0;
    // Title of the box Seek shows without a key; empty: the box's default title.
    virtual std::string SeekTitle() const { return "Paznja"; }

    // Rebuilds the name cache from Column (after Struct/Column change).
    void SetColumns(rt::Value structure, std::vector<std::string> names);
    // The rows to change: every call counts as a change (reads go through the const one).
    rt::Array& rows() {
        Touched();
        return *Data.Arr();
    }
    const rt::Array& rows() const { return *Data.Arr(); }
    // The empty state: Data holds only the blank row; GoTop gives the marks.
    void MakeEmpty();
    // Rows loaded: count, cursor on the first row.
    void SetLoaded(long count);
    // Drops the current row from memory (cursor keeps its number or goes to the new last
    // row; the only row gone leaves the empty state). The caller checks there is one.
    void RemoveCurrent();
    // The full (Serbian-aware) fold; plain ASCII names take its fast path.
    static std::string FoldCase(std::string_view name, bool upper);
    // The class letter of column n (1-based), "" when unknown.
    std::string ClassOf(long n) const;
    void ResetOrder() {
        sortedBy_ = 0;
        sortedDesc_ = false;
    }

    rt::Value Struct_;  // {{name, class, length, decimals}, ...}
    rt::Value Column_;  // the names as stored
    rt::ArrayRef Blank_;
    long rows_ = 0;
    long curTuple_ = 0;
    bool eofMark_ = false;
    bool bofMark_ = false;
    bool foundMark_ = false;
    bool created_ = false;

private:
    long Lookup(std::string_view name) const;
    std::vector<std::string> names_;  // folded, column order
    long sortedBy_ = 0;
    bool sortedDesc_ = false;
    std::uint64_t changes_ = 0;
    mutable DsColumnCache typed_;
};

// Ordering of two cell values: values of one kind by value (texts byte-wise, numbers by
// NumberLess), values of different kinds by kind (NIL first). IndexOn uses it but orders
// two texts in Serbian alphabetical order (runtime/collate.h).
bool CellLess(const rt::Value& a, const rt::Value& b);

// Numbers in the server's order: NaN after every number and equal to itself.
inline bool NumberLess(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

}  // namespace relata
