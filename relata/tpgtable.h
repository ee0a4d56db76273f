#pragma once
// The client-side data set: runs a query once, copies every row into memory with a
// row-number column "RecId", classifies the columns from their type names, and, given a
// table name, writes rows back one at a time by their "oid" and reads each written row
// again through its query. Column names are kept and compared in lower case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "relata/dataset.h"
#include "runtime/value.h"

namespace relata {

class TRelata;
class TResult;

class TPgTable : public DataSet {
public:
    // conn null: the default connection oPg as it is now. Nothing runs on the server.
    static std::shared_ptr<TPgTable> New(const std::shared_ptr<TRelata>& conn = nullptr,
                                         const rt::Value& query = "",
                                         const std::string& table = "");
    TPgTable() = default;
    std::string ClassName() const override { return "TPgTable"; }

    // The query: an SQL text or a SqlSource (the program's TQuery), held by reference.
    rt::Value Query;
    // The table writes go to; "" for a read-only data set.
    std::string Table;

    // Loads the data set; a null/NIL argument keeps what New set. A second call rebuilds.
    TPgTable& Create(const std::shared_ptr<TRelata>& conn = nullptr, const rt::Value& query = {},
                     const rt::Value& table = {});
    void Destroy() override;

    // Writers: row is a TType record, or an array of names with `values` beside it.
    bool Append(const rt::Value& row, const rt::Value& values = {}) override;
    bool Update(const rt::Value& row, const rt::Value& values = {}) override;
    bool Delete() override;
    void ReFresh() override;
    rt::Value ReFreshCurrent() override;  // logical
    bool Zap() override;

    std::string ColName(long n) const override;

    // Totals over the rows in memory (see relata/dsexpr.h).
    rt::Value Sum(const rt::Value& expressions, const rt::Value& condition = ".T.");
    rt::Value Count(const rt::Value& expressions, const rt::Value& condition = ".T.");

    const std::shared_ptr<TRelata>& DB() const { return db_; }
    bool Edit() const { return edit_; }

protected:
    std::string FoldName(std::string_view name) const override;

private:
    // Runs the query, building rows as they arrive: into `rows` the rows of its last
    // statement, RecId 1..count; `first` sees the first part of that statement before its
    // rows are built; `last` is the result PGUSE would give. False when the query failed.
    bool StreamRows(const std::function<void(TResult& first)>& first, rt::Value& rows, long& count,
                    std::shared_ptr<TResult>& last);
    // One stored row from result row `row` (1-based), by position or by column name.
    rt::Value BuildRow(TResult& res, long row, bool byName, long recId);
    // The query run for the one row with that oid; `row` is its row in the result (the row
    // whose oid column holds that oid), 0 none.
    std::shared_ptr<TResult> ReadBack(long long oid, long& row);
    // After an update or delete: false (box, failure recorded) when it touched no row.
    bool TouchedRow();
    // Edit mode and an oid column; shows why not.
    bool Writable();
    // The row to write as names and values; false when it is neither form.
    bool RowPairs(const rt::Value& row, const rt::Value& values, rt::Value& names,
                  rt::Value& vals) const;
    long long CurrentOid() const;

    std::shared_ptr<TRelata> db_;
    bool edit_ = true;
    long queryCols_ = 0;  // the query's columns, RecId not counted
};

}  // namespace relata
