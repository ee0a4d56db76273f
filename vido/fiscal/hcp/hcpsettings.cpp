/*
 * Reads the HCP read wait from the settings, falling back to kDefaultReadWait.
 */
#include "vido/fiscal/hcp/hcpsettings.h"

#include "vido/shell/settings.h"

namespace vido::hcp {

int ReadWait() { return Settings().Positive(kReadWaitKey, kDefaultReadWait); }

}  // namespace vido::hcp
