/*
 * Installs itself as the process's text printer and puts back the previous one when destroyed, so
 * instances must end in reverse order of creation.
 */
#include "tests/support/printrecorder.h"

#include <QPdfWriter>

#include <algorithm>

namespace vt {

PrintRecorder::PrintRecorder(std::vector<std::string> printers)
    : printers_(std::move(printers)), before_(platform::print::SetTextPrinter(this)) {}

PrintRecorder::~PrintRecorder() { platform::print::SetTextPrinter(before_); }

bool PrintRecorder::PrintText(const std::string& printer, const std::string& text) {
    // Printers not listed are refused, and their jobs are not recorded.
    if (std::find(printers_.begin(), printers_.end(), printer) == printers_.end()) return false;
    jobs_.push_back({printer, text});
    if (pdf_.isEmpty()) return true;
    QPdfWriter writer(pdf_);
    writer.setResolution(300);
    return platform::print::DrawTextPages(writer, text);
}

}  // namespace vt
