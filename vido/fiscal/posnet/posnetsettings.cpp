/*
 * Reads the two waits from the settings, each with its default; the driver takes them at Init.
 */
#include "vido/fiscal/posnet/posnetsettings.h"

#include "vido/shell/settings.h"

namespace vido::posnet {

int ReportWait() { return Settings().Positive(kReportWaitKey, kDefaultReportWait); }
int StatusWait() { return Settings().Positive(kStatusWaitKey, kDefaultStatusWait); }

}  // namespace vido::posnet
