#include "vido/fiscal/hcpbest/hcpbestsettings.h"

#include <algorithm>

#include "vido/shell/settings.h"

namespace vido::hcpbest {

int ConnectWait() { return Settings().Positive(kConnectWaitKey, kDefaultConnectWait); }

int ReadWait() { return Settings().Positive(kReadWaitKey, kDefaultReadWait); }

int QueryWait() {
    return std::min(Settings().Positive(kQueryWaitKey, kDefaultQueryWait), ReadWait());
}

FpTcpLink::Options LinkOptions() {
    FpTcpLink::Options o;
    o.socketOptions = {{platform::socket::kSoOobInline, 1}};
    return o;
}

}  // namespace vido::hcpbest
