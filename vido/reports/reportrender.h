#pragma once
// Paints laid-out report pages: on any paint device whose origin is the paper's top-left
// corner, into a PDF file, or onto a printer.

#include <string>

#include "vido/reports/reportlayout.h"

class QPainter;
class QPrinter;
class QString;

namespace vido {

// One page; the device's resolution turns millimetres into its dots.
void PaintReportPage(QPainter& painter, const std::vector<ReportItem>& items);
// Every page into a PDF file; throws ReportError when the file cannot be written.
void WriteReportPdf(const ReportPages& pages, const QString& fileName, const std::string& title);
// Every page on the printer, which is set to the report's paper first.
void PrintReportPages(const ReportPages& pages, QPrinter& printer);

}  // namespace vido
