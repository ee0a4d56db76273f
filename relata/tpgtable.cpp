/*
 * Loads a query's rows into a client-side data set. Create and ReFresh both call StreamRows, which
 * runs the statement text through the connection's ExecStream and turns each result row into a
 * stored row via BuildRow, with a trailing RecId. On the first part of the last statement,
 * Create's callback derives the columns with ShapeOf and records queryCols_, which BuildRow later
 * relies on. Create then appends RecId to the structure, the names and the blank row, stores the
 * rows or empties the set, closes the last result and moves to the top. Sum and Count defer to
 * DsAggregate.
 */
#include "relata/tpgtable.h"

#include <cmath>
#include <functional>
#include <vector>

#include "relata/dsexpr.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "relata/typetable.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

namespace {

std::string ClassOfType(const std::string& typeName) {
    const TypeEntry* type = FindType(typeName);
    return type ? std::string(type->cls) : std::string();
}

// For example, class C with length 5 gives five spaces, and class N with 2 decimals gives a zero
// number with 2 decimals.
rt::Value BlankOf(const std::string& cls, long length, int decimals) {
    if (cls == "C") return std::string(std::size_t(length), ' ');
    if (cls == "M") return "MEMO";
    if (cls == "N") return rt::Number(0.0, decimals);
    if (cls == "D") return rt::Date();
    if (cls == "L") return false;
    return std::string();  // a type outside the table: its values are texts
}

// The query's columns as the data set describes them (RecId not yet added): class from the
// type name, length and decimals from the first row's text. No result: no columns.
struct Shape {
    rt::Value structure = rt::Value::NewArray();
    std::vector<std::string> names;
    rt::ArrayRef blank = std::make_shared<rt::Array>();
    long cols = 0;
};

Shape ShapeOf(const TResult* res) {
    Shape shape;
    if (!res) return shape;
    const bool typed = !res->FieldTypes.empty();
    shape.cols = res->cols;
    shape.names.reserve(std::size_t(shape.cols) + 1);
    for (long i = 0; i < shape.cols; ++i) {
        const std::string& name = res->FieldNames[std::size_t(i)];
        const std::string cls = ClassOfType(typed ? res->FieldTypes[std::size_t(i)] : "");
        long length = 0;
        int decimals = 0;
        // Length and decimals come only from a known class and an existing first row. For example,
        // N with text "12.50" gives length 5 and decimals 2; L is always length 1, whatever its
        // text.
        if (!cls.empty() && res->rows > 0) {
            const std::string text = res->GetValue(0, i);
            if (cls == "L") {
                length = 1;
            } else {
                length = long(rt::Len(text));
                const std::size_t dot = text.find('.');
                if (cls == "N" && dot != std::string::npos)
                    decimals = int(rt::Len(std::string_view(text).substr(dot + 1)));
            }
        }
        // Each structure entry is {name, class, length, decimals}, in result column order.
        shape.structure.Push(rt::Value::List({name, cls, length, decimals}));
        shape.blank->push_back(BlankOf(cls, length, decimals));
        shape.names.push_back(name);
    }
    return shape;
}

}  // namespace

std::shared_ptr<TPgTable> TPgTable::New(const std::shared_ptr<TRelata>& conn,
                                        const rt::Value& query, const std::string& table) {
    auto t = std::make_shared<TPgTable>();
    t->db_ = conn ? conn : oPg;
    t->Query = query;
    t->Table = table;
    // New makes the set editable even without a table; Create recomputes edit_ from Table.
    t->edit_ = true;
    return t;
}

std::string TPgTable::FoldName(std::string_view name) const { return FoldCase(name, false); }

std::string TPgTable::ColName(long n) const { return FoldName(DataSet::ColName(n)); }

void TPgTable::Destroy() {
    DataSet::Destroy();
    db_.reset();
    Query = rt::Value();
    Table.clear();
    edit_ = false;
    queryCols_ = 0;
}

TPgTable& TPgTable::Create(const std::shared_ptr<TRelata>& conn, const rt::Value& query,
                           const rt::Value& table) {
    if (conn) db_ = conn;
    if (!query.IsNil()) Query = query;
    if (!table.IsNil()) Table = table.Text();
    // So Create without a table name gives a read-only set, even after New.
    edit_ = !Table.empty();

    // A second Create starts over rather than adding to what is there.
    ResetOrder();
    Blank_ = std::make_shared<rt::Array>();
    queryCols_ = 0;
    SetColumns(rt::Value::NewArray(), {});

    // An object query skips this check. A text whose statement is empty shows a box and yields a
    // set with no columns at all, not even RecId.
    if (!Query.IsObject() && StatementText(Query).empty()) {
        rt::MsgBox("Zadati upit nije ispravan !", "Paznja");
        MakeEmpty();
        created_ = true;
        return *this;
    }

    Shape shape;
    rt::Value rows;
    long count = 0;
    std::shared_ptr<TResult> res;
    const bool ok = StreamRows(
        [&](TResult& first) {
            shape = ShapeOf(&first);
            queryCols_ = shape.cols;
        },
        rows, count, res);
    // On failure, res can still hold the failed result, so its shape (no columns) is used.
    if (!ok) {
        // As a rejected query: the failed result's columns (none), no rows.
        shape = ShapeOf(res.get());
        count = 0;
    }
    // Set again here because the callback does not run when the query fails, and BuildRow needs
    // queryCols_ to match the structure.
    queryCols_ = shape.cols;
    // RecId is always last, so its column number is queryCols_ + 1.
    shape.structure.Push(rt::Value::List({"RecId", "N", 10, 0}));
    shape.names.emplace_back("RecId");
    shape.blank->push_back(0);
    Blank_ = std::move(shape.blank);
    SetColumns(std::move(shape.structure), std::move(shape.names));

    if (count > 0) {
        Data = std::move(rows);
        SetLoaded(count);
    } else {
        MakeEmpty();
    }
    // Closes the last result whether the query succeeded or not.
    PGCLOSE(res);
    GoTop();
    created_ = true;
    return *this;
}

rt::Value TPgTable::BuildRow(TResult& res, long row, bool byName, long recId) {
    // Fast path when the result has exactly the query's columns: RowArray supplies the cell after
    // them, which gets RecId. With 3 columns, cells 0 to 2 are values and cell 3 is RecId.
    if (!byName && res.cols == queryCols_) {
        rt::Value out = res.RowArray(row, 1);
        (*out.Arr())[std::size_t(queryCols_)] = rt::Value(recId);
        return out;
    }
    rt::Value out = rt::Value::NewArray();
    rt::Array& cells = *out.Arr();
    cells.reserve(std::size_t(queryCols_) + 1);
    for (long c = 1; c <= queryCols_; ++c) {
        // Matching by name fills cells in the data set's column order even when the result orders
        // its columns differently.
        if (byName) cells.push_back(res.FieldGet(Column_[std::size_t(c)].Text(), row));
        else cells.push_back(res.FieldGet(c, row));
    }
    cells.emplace_back(recId);
    return out;
}

bool TPgTable::StreamRows(const std::function<void(TResult& first)>& first, rt::Value& rows,
                          long& count, std::shared_ptr<TResult>& last) {
    // Falls back to the current oPg when the set has no connection of its own; with neither,
    // nothing runs and last stays empty.
    const std::shared_ptr<TRelata>& conn = db_ ? db_ : oPg;
    last.reset();
    if (!conn) return false;
    const std::string sql = StatementText(Query, conn.get());
    const bool ok = conn->ExecStream(sql, [&](TResult& part, bool restart) {
        if (restart) {
            // Only the last statement's rows count: what an earlier one gave goes.
            rows = rt::Value::NewArray();
            count = 0;
            first(part);
        }
        // One row at a time in single-row mode; a whole statement where it is not streamed.
        for (long r = 1; r <= part.rows; ++r) {
            // Counted before the push, so RecIds run from 1 to count in arrival order.
            ++count;
            rows.Arr()->push_back(BuildRow(part, r, false, count));
        }
    });
    // The row count was not known while the array grew: give back what it did not use.
    if (ok && rows.IsArray()) rows.Arr()->shrink_to_fit();
    // The connection's result is kept whether or not the run succeeded.
    last = conn->Result;
    return ok;
}

void TPgTable::ReFresh() {
    rt::Value rows;
    long count = 0;
    std::shared_ptr<TResult> res;
    // The callback does nothing, so the columns from the last Create are kept; the rows are built
    // by position against them.
    const bool ok = StreamRows([](TResult&) {}, rows, count, res);
    ResetOrder();
    if (ok && count > 0) {
        Data = std::move(rows);
        SetLoaded(count);
    } else {
        MakeEmpty();
    }
    PGCLOSE(res);
    GoTop();
    SendEvent(kOpReFresh);
}

rt::Value TPgTable::Sum(const rt::Value& expressions, const rt::Value& condition) {
    // The last argument chooses the aggregate: false totals values, while Count passes true to
    // count rows.
    return DsAggregate(*this, expressions, condition, false);
}

rt::Value TPgTable::Count(const rt::Value& expressions, const rt::Value& condition) {
    return DsAggregate(*this, expressions, condition, true);
}

}  // namespace relata
