#pragma once
// The rows a report prints: each data set of the definition run once on its connection,
// with the parameters bound as values, held as typed values.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value.h"
#include "vido/reports/reportdef.h"
#include "vido/reports/reportsql.h"

namespace relata {
class TRelata;
}

namespace vido {

struct ReportTable {
    std::vector<std::string> columns;  // lower case
    std::vector<std::vector<rt::Value>> rows;
    int Column(const std::string& name) const;  // -1 when there is none
};

using ReportData = std::map<std::string, ReportTable>;
using ReportConnections = std::vector<std::pair<std::string, std::shared_ptr<relata::TRelata>>>;

// One statement on the connection; throws ReportError with the server's message.
ReportTable FetchReportTable(relata::TRelata& conn, const std::string& name, const BoundSql& sql);
// Every data set of the definition; a data set names its connection, else the first one.
ReportData LoadReportData(const ReportDef& def, const ReportParams& params,
                          const ReportConnections& connections);

}  // namespace vido
