#pragma once
// Stands in for the system's printers while it lives: it lists the printers a test names,
// records every text print job and, when given a file, draws each job into that PDF as a
// printer would draw it.

#include <QString>

#include <string>
#include <vector>

#include "platform/print/textprinter.h"

namespace vt {

class PrintRecorder : public platform::print::TextPrinter {
public:
    struct Job {
        std::string printer;
        std::string text;
    };

    explicit PrintRecorder(std::vector<std::string> printers = {});
    ~PrintRecorder() override;
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    // Each job from now on is also drawn into this PDF file (rewritten per job).
    void RenderTo(const QString& pdfFile) { pdf_ = pdfFile; }
    const std::vector<Job>& Jobs() const { return jobs_; }

    std::vector<std::string> PrinterNames() override { return printers_; }
    bool PrintText(const std::string& printer, const std::string& text) override;

private:
    std::vector<std::string> printers_;
    std::vector<Job> jobs_;
    QString pdf_;
    platform::print::TextPrinter* before_ = nullptr;
};

}  // namespace vt
