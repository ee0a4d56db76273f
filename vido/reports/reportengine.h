#pragma once
// The report engine as VIEWREPORT drives it: switches, the definition file, the title, the
// database connection, the parameters, then Execute and Destroy. A failure anywhere inside
// the engine is thrown as a ReportError; the caller turns it into its message.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/value.h"

namespace relata {
class TRelata;
}

namespace vido {

class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TReportEngine {
public:
    virtual ~TReportEngine() = default;

    virtual void SetVisible(bool on) = 0;
    virtual void SetPreView(bool on) = 0;
    virtual void SetAsyncExecution(bool on) = 0;
    virtual void SetShowProgress(bool on) = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The engine reads the database through this open connection; no login text is built.
    virtual void SetDatabaseConnection(const std::string& name,
                                       const std::shared_ptr<relata::TRelata>& conn) = 0;
    virtual void SetParamValue(const std::string& name, const rt::Value& value) = 0;
    virtual void ShowParams() = 0;
    // Runs the report from the file; with the preview on, returns when its window closes.
    virtual void Execute() = 0;
    virtual void Destroy() = 0;
};

using ReportEngineFactory = std::function<std::unique_ptr<TReportEngine>()>;

// Where VIEWREPORT gets its engine from; an empty factory puts our own engine back.
void SetReportEngineFactory(ReportEngineFactory factory);
// A new engine; throws ReportError when none can be made.
std::unique_ptr<TReportEngine> NewReportEngine();

}  // namespace vido
