/*
 * Registers a factory that builds a fresh TFpPosNet each time its class name is asked for.
 */
#include "vido/fiscal/posnet/posnetdrivers.h"

#include <memory>

#include "vido/fiscal/posnet/tfpposnet.h"

namespace vido {

void RegisterPosNetDrivers() {
    RegisterFpDriver(TFpPosNet::kClassName, [] { return std::make_unique<TFpPosNet>(); });
}

}  // namespace vido
