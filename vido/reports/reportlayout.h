#pragma once
// Lays a report out on pages: the bands placed one under another, a new page when the
// next band does not fit above the page footer, field values formatted. The result is
// plain positioned items in millimetres from the paper's top-left corner.

#include <string>
#include <vector>

#include "runtime/value.h"
#include "vido/reports/reportdata.h"
#include "vido/reports/reportdef.h"
#include "vido/reports/reportsql.h"

namespace vido {

struct ReportItem {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;
    std::string align = "left";
    ReportFont font;
    double lineWidth = 0.2;
    std::string fill;
};

struct ReportPages {
    double width = 210, height = 297;  // paper, millimetres
    bool landscape = false;
    std::vector<std::vector<ReportItem>> pages;
};

// Throws ReportError for a field naming a data set or column that does not exist.
ReportPages LayoutReport(const ReportDef& def, const ReportData& data, const ReportParams& params);

// The text of a value under a picture: numbers plain or through the picture, dates
// dd.mm.yyyy, texts without trailing blanks, logicals "Da"/"Ne", NIL empty.
std::string FormatReportValue(const rt::Value& value, const std::string& picture);

}  // namespace vido
