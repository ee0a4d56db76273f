/*
 * Keeps one process-wide engine factory and makes engines from it, using TPageEngine while the
 * factory is empty.
 */
#include "vido/reports/reportengine.h"

#include "vido/reports/pageengine.h"

namespace vido {

namespace {
ReportEngineFactory& Factory() {
    static ReportEngineFactory factory;
    return factory;
}
}  // namespace

void SetReportEngineFactory(ReportEngineFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TReportEngine> NewReportEngine() {
    std::unique_ptr<TReportEngine> engine =
        Factory() ? Factory()() : std::make_unique<TPageEngine>();
    // A factory that returns null is an error.
    if (!engine) throw ReportError("Report engine nije dostupan.");
    return engine;
}

}  // namespace vido
