#pragma once
// The report's preview window: Qt's print preview over the laid-out pages, titled with the
// report's title and answering to the window class the report watcher looks for. Printing
// from it goes to any installed printer (or a PDF file through the print dialog).

#include <string>

#include "vido/reports/reportlayout.h"

namespace vido {

constexpr const char* kReportPreviewClass = "TFRpVPreview";

// Modal; returns when the window is closed.
void ShowReportPreview(const ReportPages& pages, const std::string& title);

}  // namespace vido
