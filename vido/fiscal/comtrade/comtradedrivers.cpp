/*
 * Registers a factory for TFpComTrade with the driver registry under its class name.
 */
#include "vido/fiscal/comtrade/comtradedrivers.h"

#include <memory>

#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace vido {

void RegisterComTradeDrivers() {
    RegisterFpDriver(TFpComTrade::kClassName, [] { return std::make_unique<TFpComTrade>(); });
}

}  // namespace vido
