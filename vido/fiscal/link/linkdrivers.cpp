/*
 * Registers TFpLink by its class name, with a factory that builds a new driver on each call.
 */
#include "vido/fiscal/link/linkdrivers.h"

#include <memory>

#include "vido/fiscal/link/tfplink.h"

namespace vido {

void RegisterLinkDrivers() {
    RegisterFpDriver(TFpLink::kClassName, [] { return std::make_unique<TFpLink>(); });
}

}  // namespace vido
