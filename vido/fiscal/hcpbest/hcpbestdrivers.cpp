/*
 * Registers a factory that makes a new TFpHcpBest under that class's name.
 */
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"

#include <memory>

#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace vido {

void RegisterHcpBestDrivers() {
    RegisterFpDriver(TFpHcpBest::kClassName, [] { return std::make_unique<TFpHcpBest>(); });
}

}  // namespace vido
