#pragma once
// The report's parameter form: one entry per parameter, prefilled with its value; OK
// takes the edited texts, Cancel keeps the values as they were.

#include <string>

#include "vido/reports/reportsql.h"

namespace vido {

void EditReportParams(ReportParams& params, const std::string& title);

}  // namespace vido
