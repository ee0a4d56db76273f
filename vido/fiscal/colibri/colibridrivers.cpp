/*
 * Registers a factory for TFpColibri with the driver registry under its class name.
 */
#include "vido/fiscal/colibri/colibridrivers.h"

#include <memory>

#include "vido/fiscal/colibri/tfpcolibri.h"

namespace vido {

void RegisterColibriDrivers() {
    RegisterFpDriver(TFpColibri::kClassName, [] { return std::make_unique<TFpColibri>(); });
}

}  // namespace vido
