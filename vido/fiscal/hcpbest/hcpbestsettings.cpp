#include "vido/fiscal/hcpbest/hcpbestsettings.h"

#include "vido/shell/settings.h"

namespace vido::hcpbest {

int ConnectWait() { return Settings().Positive(kConnectWaitKey, kDefaultConnectWait); }

int ReadWait() { return Settings().Positive(kReadWaitKey, kDefaultReadWait); }

}  // namespace vido::hcpbest
