#pragma once
// Our own report engine: reads the definition file, fills its data sets through the
// program's connection, lays the pages out and shows them in the print preview (which
// also prints); with the preview off the pages go straight to the printer.

#include <memory>
#include <string>

#include <QByteArray>

#include "vido/reports/reportdata.h"
#include "vido/reports/reportengine.h"
#include "vido/reports/reportlayout.h"
#include "vido/reports/reportsql.h"

namespace vido {

// Definition text, parameters and connections to laid-out pages; throws ReportError.
ReportPages BuildReport(const QByteArray& definition, const ReportParams& params,
                        const ReportConnections& connections);

class TPageEngine : public TReportEngine {
public:
    void SetVisible(bool on) override { visible_ = on; }
    void SetPreView(bool on) override { preview_ = on; }
    void SetAsyncExecution(bool on) override { async_ = on; }
    void SetShowProgress(bool on) override { progress_ = on; }
    void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void SetDatabaseConnection(const std::string& name,
                               const std::shared_ptr<relata::TRelata>& conn) override;
    void SetParamValue(const std::string& name, const rt::Value& value) override;
    void ShowParams() override;
    void Execute() override;
    void Destroy() override;

    const ReportParams& Params() const { return params_; }

private:
    bool visible_ = true;
    bool preview_ = true;
    bool async_ = false;
    bool progress_ = false;
    std::string fileName_;
    std::string title_;
    ReportConnections connections_;
    ReportParams params_;
};

}  // namespace vido
