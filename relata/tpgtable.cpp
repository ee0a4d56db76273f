#include "relata/tpgtable.h"

#include <cmath>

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

rt::Value BlankOf(const std::string& cls, long length, int decimals) {
    if (cls == "C") return std::string(std::size_t(length), ' ');
    if (cls == "M") return "MEMO";
    if (cls == "N") return rt::Number(0.0, decimals);
    if (cls == "D") return rt::Date();
    if (cls == "L") return false;
    return std::string();  // a type outside the table: its values are texts
}

}  // namespace

std::shared_ptr<TPgTable> TPgTable::New(const std::shared_ptr<TRelata>& conn,
                                        const rt::Value& query, const std::string& table) {
    auto t = std::make_shared<TPgTable>();
    t->db_ = conn ? conn : oPg;
    t->Query = query;
    t->Table = table;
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
    edit_ = !Table.empty();

    // A second Create starts over rather than adding to what is there.
    ResetOrder();
    Blank_ = std::make_shared<rt::Array>();
    queryCols_ = 0;
    SetColumns(rt::Value::NewArray(), {});

    if (!Query.IsObject() && StatementText(Query).empty()) {
        rt::MsgBox("Zadati upit nije ispravan !", "Paznja");
        MakeEmpty();
        created_ = true;
        return *this;
    }

    std::shared_ptr<TResult> res = PGUSE(db_, Query);
    rt::Value structure = rt::Value::NewArray();
    std::vector<std::string> names;
    if (res) {
        const bool typed = !res->FieldTypes.empty();
        queryCols_ = res->cols;
        names.reserve(std::size_t(queryCols_) + 1);
        for (long i = 0; i < queryCols_; ++i) {
            const std::string& name = res->FieldNames[std::size_t(i)];
            const std::string cls = ClassOfType(typed ? res->FieldTypes[std::size_t(i)] : "");
            long length = 0;
            int decimals = 0;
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
            structure.Push(rt::Value::List({name, cls, length, decimals}));
            Blank_->push_back(BlankOf(cls, length, decimals));
            names.push_back(name);
        }
    }
    structure.Push(rt::Value::List({"RecId", "N", 10, 0}));
    names.emplace_back("RecId");
    Blank_->push_back(0);
    SetColumns(structure, std::move(names));

    if (res && res->rows > 0) LoadRows(*res);
    else MakeEmpty();
    PGCLOSE(res);
    GoTop();
    created_ = true;
    return *this;
}

rt::Value TPgTable::BuildRow(TResult& res, long row, bool byName, long recId) {
    if (!byName && res.cols == queryCols_) {
        rt::Value out = res.RowArray(row, 1);
        (*out.Arr())[std::size_t(queryCols_)] = rt::Value(recId);
        return out;
    }
    rt::Value out = rt::Value::NewArray();
    rt::Array& cells = *out.Arr();
    cells.reserve(std::size_t(queryCols_) + 1);
    for (long c = 1; c <= queryCols_; ++c) {
        if (byName) cells.push_back(res.FieldGet(Column_[std::size_t(c)].Text(), row));
        else cells.push_back(res.FieldGet(c, row));
    }
    cells.emplace_back(recId);
    return out;
}

void TPgTable::LoadRows(TResult& res) {
    rt::Value all = rt::Value::NewArray();
    all.Arr()->reserve(std::size_t(res.rows));
    for (long r = 1; r <= res.rows; ++r) all.Arr()->push_back(BuildRow(res, r, false, r));
    Data = std::move(all);
    SetLoaded(res.rows);
}

void TPgTable::ReFresh() {
    std::shared_ptr<TResult> res = PGUSE(db_, Query);
    ResetOrder();
    if (res && res->rows > 0) LoadRows(*res);
    else MakeEmpty();
    PGCLOSE(res);
    GoTop();
    SendEvent(kOpReFresh);
}

rt::Value TPgTable::Sum(const rt::Value& expressions, const rt::Value& condition) {
    return DsAggregate(*this, expressions, condition, false);
}

rt::Value TPgTable::Count(const rt::Value& expressions, const rt::Value& condition) {
    return DsAggregate(*this, expressions, condition, true);
}

}  // namespace relata
