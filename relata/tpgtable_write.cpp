// TPgTable: writing rows back to the table by oid and reading them again.
#include <string>

#include "relata/dataset.h"
#include "relata/pgbuild.h"
#include "relata/pgquery.h"
#include "relata/sqlsource.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

// Edit mode is checked first, so a view-mode set reports only that, even when it also lacks an oid
// column.
bool TPgTable::Writable() {
    if (!edit_) {
        rt::MsgBox("Operacija nije dozvoljena u View modu !", "Paznja");
        return false;
    }
    // Every write and read-back addresses rows by oid: without the column nothing works.
    if (ColPos("oid") == 0) {
        rt::MsgBox("Upit ne sadrzi kolonu oid, izmena nije moguca !", "Paznja");
        return false;
    }
    return true;
}

// Answers 0 for an empty set or a non-numeric oid; callers treat anything at or below 0 as no row
// to address.
long long TPgTable::CurrentOid() const {
    if (rows_ == 0) return 0;
    const rt::Value v = Get(std::string_view("oid"));
    return v.IsNumber() ? v.Int() : 0;
}

bool TPgTable::RowPairs(const rt::Value& row, const rt::Value& values, rt::Value& names,
                        rt::Value& vals) const {
    names = rt::Value::NewArray();
    vals = rt::Value::NewArray();
    if (row.IsObject()) {
        const rt::ObjectRef obj = row.Obj();
        const auto* pairs = dynamic_cast<const PairSource*>(obj.get());
        // Only a TType object that gives pairs is accepted; any other object makes the write fail.
        if (!pairs || obj->ClassName() != "TType") return false;
        const rt::Value data = pairs->GetData();
        // Data that is not an array gives no columns but still counts as a valid row.
        if (!data.IsArray()) return true;
        for (const rt::Value& p : *data.Arr()) {
            names.Push(FoldName(p[1].Text()));
            vals.Push(p[2]);
        }
        return true;
    }
    // The values array must be at least as long as the names; extra values are ignored, and these
    // names are not folded.
    if (!row.IsArray() || !values.IsArray() || values.Size() < row.Size()) return false;
    for (std::size_t i = 1; i <= row.Size(); ++i) {
        names.Push(row[i]);
        vals.Push(values[i]);
    }
    return true;
}

std::shared_ptr<TResult> TPgTable::ReadBack(long long oid, long& row) {
    row = 0;
    std::shared_ptr<TResult> res;
    if (auto src = Query.As<SqlSource>()) {
        // The oid is set only for this one run and reset to 0, so later texts from the template do
        // not carry it.
        src->SetOid(oid);
        res = PGUSE(db_, Query);
        src->SetOid(0);
    } else {
        res = PGUSE(db_, Query);
    }
    if (!res) return res;
    // Only the row with the written oid counts: a template without "#OID" gives all rows.
    const long col = res->Lookup("oid");
    const std::string wanted = std::to_string(oid);
    for (long r = 0; col > 0 && r < res->rows; ++r) {
        // Compared as text against the decimal oid; the row found is 1-based, and 0 means none.
        if (res->GetValue(r, col - 1) == wanted) {
            row = r + 1;
            break;
        }
    }
    return res;
}

bool TPgTable::TouchedRow() {
    const auto& res = db_ ? db_->Result : nullptr;
    // Only a command tag of exactly "0" means no row was touched; with no result at all, the write
    // is taken as done.
    if (!res || res->CmdTuples() != "0") return true;
    // Another connection deleted the row: the statement matched nothing.
    const std::string text = "Red vise ne postoji u bazi !";
    db_->SetFailure(PgFailure::Kind::NoRow, text, {});
    rt::MsgBox(text, "Exec");
    return false;
}

bool TPgTable::Append(const rt::Value& row, const rt::Value& values) {
    if (!Writable()) return false;
    rt::Value names, vals;
    if (!RowPairs(row, values, names, vals)) return false;
    const long long oid = PGAPPEND(db_, Table, names, vals);
    if (oid <= 0) return false;

    long at = 0;
    std::shared_ptr<TResult> res = ReadBack(oid, at);
    // If the read-back misses the row, for example because the query's conditions exclude it, the
    // insert stands but nothing is added in memory; the call still succeeds and sends the event.
    if (res && at > 0) {
        rt::Value built = BuildRow(*res, at, false, rows_ + 1);
        if (rows_ == 0) rows().clear();  // the blank row goes
        rows().emplace_back(std::move(built));
        ++rows_;
        GoBottom();
    }
    PGCLOSE(res);
    SendEvent(kOpAppend);
    return true;
}

bool TPgTable::Update(const rt::Value& row, const rt::Value& values) {
    if (!Writable()) return false;
    const long long oid = CurrentOid();
    if (rows_ == 0 || oid <= 0) return false;
    rt::Value names, vals;
    if (!RowPairs(row, values, names, vals)) return false;
    const long pos = RecNo();
    const rt::ArrayRef& stored = rows()[std::size_t(pos - 1)].Arr();
    // The RecId is saved before writing, since the rebuilt row is given 0 and then has this value
    // restored.
    const rt::Value recId = stored->back();
    if (!PGUPDATE(db_, Table, rt::Value(oid), names, vals) || !TouchedRow()) return false;

    long at = 0;
    std::shared_ptr<TResult> res = ReadBack(oid, at);
    rt::Value built;
    if (res && at > 0) {
        built = BuildRow(*res, at, false, 0);
        built.Arr()->back() = recId;
    } else {
        // The row left the query's conditions: keep what was written.
        built = rt::Value::NewArray();
        rt::Array& cells = *built.Arr();
        cells = *stored;
        for (std::size_t i = 1; i <= names.Size(); ++i) {
            // Written names are mapped to columns with ColPos; names the set lacks are skipped.
            const long c = ColPos(names[i].Text());
            if (c > 0 && std::size_t(c) <= cells.size()) cells[std::size_t(c - 1)] = vals[i];
        }
    }
    PGCLOSE(res);
    rows()[std::size_t(pos - 1)] = std::move(built);
    SendEvent(kOpUpdate);
    return true;
}

bool TPgTable::Delete() {
    if (!Writable()) return false;
    if (rows_ == 0 || curTuple_ < 1 || curTuple_ > rows_) return false;
    const long long oid = CurrentOid();
    if (oid <= 0) return false;
    if (!PGDELETE(db_, Table, rt::Value(oid)) || !TouchedRow()) return false;
    RemoveCurrent();
    SendEvent(kOpDelete);
    return true;
}

bool TPgTable::Zap() {
    if (!Writable()) return false;
    GoTop();
    if (rows_ == 0) return false;  // nothing held, nothing sent
    // One statement removes every held row by its oid. For example, oids 17 and 18 give "delete
    // from t where oid in (17,18);"; a non-numeric oid becomes 0.
    std::string sql = "delete from " + Table + " where oid in (";
    const long oidCol = ColPos("oid");
    for (long r = 1; r <= rows_; ++r) {
        const rt::Value& v = Cell(r, oidCol);
        sql += std::to_string(v.IsNumber() ? v.Int() : 0);
        if (r < rows_) sql += ",";
    }
    sql += ");";
    if (!PGEXEC(db_, sql)) return false;
    MakeEmpty();
    SendEvent(kOpZap);
    return true;
}

rt::Value TPgTable::ReFreshCurrent() {
    if (!Writable()) return false;
    const long long oid = CurrentOid();
    if (rows_ == 0 || oid <= 0) return false;
    const long pos = RecNo();
    const rt::Value recId = rows()[std::size_t(pos - 1)].Arr()->back();

    long at = 0;
    std::shared_ptr<TResult> res = ReadBack(oid, at);
    bool ok = false;
    if (res && at > 0) {
        // Built by column name, unlike Append and Update, which build by position.
        rt::Value built = BuildRow(*res, at, true, 0);
        built.Arr()->back() = recId;
        rows()[std::size_t(pos - 1)] = std::move(built);
        ok = true;
    }
    PGCLOSE(res);
    // The event is sent only when the row was found again; otherwise the stored row is left as it
    // was.
    if (ok) SendEvent(kOpReFreshCurrent);
    return ok;
}

}  // namespace relata
