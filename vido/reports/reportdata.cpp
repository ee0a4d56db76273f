/*
 * Loads report data. For each data set in the definition, it binds the set's SQL to the
 * parameters, picks a connection, and copies every row into a ReportTable stored under the set's
 * name.
 */
#include "vido/reports/reportdata.h"

#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/reports/reportengine.h"

namespace vido {

namespace {
constexpr int kTuplesOk = 2;  // PGRES_TUPLES_OK

// A set without a connection name takes the first non-null connection. Otherwise names compare
// case-insensitively and null connections are skipped. When nothing fits, the error names the set.
relata::TRelata& ConnectionFor(const ReportDataSet& ds, const ReportConnections& connections) {
    for (const auto& [name, conn] : connections)
        if ((ds.connection.empty() || rt::Upper(name) == rt::Upper(ds.connection)) && conn)
            return *conn;
    throw ReportError(
        "Skup " + ds.name + ": konekcija " +
        (ds.connection.empty() ? std::string("nije zadata") : ds.connection + " ne postoji") + ".");
}
}  // namespace

int ReportTable::Column(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name) return int(i);
    return -1;
}

ReportTable FetchReportTable(relata::TRelata& conn, const std::string& name, const BoundSql& sql) {
    if (!conn.Connected()) throw ReportError("Skup " + name + ": baza nije povezana.");
    // The bound values travel apart from the statement text, and the result is read from
    // conn.Result.
    bool sent = conn.ExecParams(sql.text, int(sql.values.size()), {}, sql.values, {}, {}, 0);
    std::shared_ptr<relata::TResult> res = conn.Result;
    if (!sent || !res) throw ReportError("Skup " + name + ": " + conn.ErrorMessage());
    // Only a tuple result counts. Any other status is freed and then thrown with its trimmed
    // message.
    if (res->ResultStatus() != kTuplesOk) {
        std::string error = rt::AllTrim(res->ResultErrorMessage());
        res->Destroy();
        throw ReportError("Skup " + name + ": " + error);
    }
    ReportTable table;
    table.columns = res->FieldNames;
    table.rows.reserve(std::size_t(res->rows));
    // Result rows and columns count from 1, while the table stores them from 0.
    for (long r = 1; r <= res->rows; ++r) {
        std::vector<rt::Value> row;
        row.reserve(std::size_t(res->cols));
        for (long c = 1; c <= res->cols; ++c) row.push_back(res->FieldGet(c, r));
        table.rows.push_back(std::move(row));
    }
    res->Destroy();
    // The connection's Result is reset after the rows are copied, so it no longer refers to the
    // destroyed result.
    conn.Result.reset();
    return table;
}

ReportData LoadReportData(const ReportDef& def, const ReportParams& params,
                          const ReportConnections& connections) {
    ReportData data;
    for (const auto& ds : def.datasets) {
        BoundSql sql = BindReportSql(ds.sql, params, def.paramKinds);
        // Sets load in definition order, and a later set with the same name overwrites the earlier
        // one in data.
        data[ds.name] = FetchReportTable(ConnectionFor(ds, connections), ds.name, sql);
    }
    return data;
}

}  // namespace vido
