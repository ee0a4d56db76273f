/*
 * Runs reports for TPageEngine. The setters store options, connections and parameters. Execute
 * reads the definition file, builds pages through BuildReport's parse, load and layout steps, and
 * then shows the preview or prints. Destroy drops the connections, parameters and file name but
 * keeps the display options and the title.
 */
#include "vido/reports/pageengine.h"

#include <QFile>
#include <QPrinter>

#include "runtime/ui.h"
#include "vido/reports/reportdef.h"
#include "vido/reports/reportparamsdialog.h"
#include "vido/reports/reportpreview.h"
#include "vido/reports/reportrender.h"

namespace vido {

namespace {
// Wait pointer while the data sets load, back on every way out.
class WaitWhile {
public:
    explicit WaitWhile(bool on) : on_(on) {
        if (on_) rt::WaitPointer(true);
    }
    ~WaitWhile() {
        if (on_) rt::WaitPointer(false);
    }
    WaitWhile(const WaitWhile&) = delete;
    WaitWhile& operator=(const WaitWhile&) = delete;

private:
    bool on_;
};
}  // namespace

ReportPages BuildReport(const QByteArray& definition, const ReportParams& params,
                        const ReportConnections& connections) {
    // Each step feeds the next, and an exception from any step ends the build.
    ReportDef def = ParseReportDef(definition);
    ReportData data = LoadReportData(def, params, connections);
    return LayoutReport(def, data, params);
}

void TPageEngine::SetDatabaseConnection(const std::string& name,
                                        const std::shared_ptr<relata::TRelata>& conn) {
    // Names match exactly, so setting the same name again replaces its connection in place.
    // ConnectionFor compares names case-insensitively, so of "DB" and "db" the earlier one wins.
    for (auto& c : connections_)
        if (c.first == name) {
            c.second = conn;
            return;
        }
    connections_.emplace_back(name, conn);
}

void TPageEngine::SetParamValue(const std::string& name, const rt::Value& value) {
    params_.Set(name, value);
}

void TPageEngine::ShowParams() { EditReportParams(params_, title_); }

void TPageEngine::Execute() {
    if (fileName_.empty()) throw ReportError("Datoteka izvestaja nije zadata.");
    QFile file(QString::fromStdString(fileName_));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError("Datoteka izvestaja " + fileName_ + " ne moze da se procita.");
    QByteArray definition = file.readAll();
    file.close();
    ReportPages pages;
    {
        // The scope ends the wait pointer as soon as building finishes or throws, before any
        // preview opens.
        WaitWhile wait(progress_);
        pages = BuildReport(definition, params_, connections_);
    }
    if (preview_) {
        // With the preview on and visibility off, the pages are built but neither shown nor
        // printed.
        if (visible_) ShowReportPreview(pages, title_);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title_));
    PrintReportPages(pages, printer);
}

void TPageEngine::Destroy() {
    connections_.clear();
    params_ = ReportParams();
    fileName_.clear();
}

}  // namespace vido
