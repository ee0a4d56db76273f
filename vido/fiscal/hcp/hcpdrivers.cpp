/*
 * Registers TFpHcp, TFpHcpP2DS and TFpHcpSecunda by class name with RegisterFpDriver, each with a
 * factory that makes a new instance on every call.
 */
#include "vido/fiscal/hcp/hcpdrivers.h"

#include <memory>

#include "vido/fiscal/hcp/tfphcp.h"
#include "vido/fiscal/hcp/tfphcpp2ds.h"
#include "vido/fiscal/hcp/tfphcpsecunda.h"

namespace vido {

void RegisterHcpDrivers() {
    RegisterFpDriver(TFpHcp::kClassName, [] { return std::make_unique<TFpHcp>(); });
    RegisterFpDriver(TFpHcpP2DS::kClassName, [] { return std::make_unique<TFpHcpP2DS>(); });
    RegisterFpDriver(TFpHcpSecunda::kClassName, [] { return std::make_unique<TFpHcpSecunda>(); });
}

}  // namespace vido
