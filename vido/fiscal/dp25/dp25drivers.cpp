/*
 * Registers a factory that creates a new TFpDp25 under its class name.
 */
#include "vido/fiscal/dp25/dp25drivers.h"

#include <memory>

#include "vido/fiscal/dp25/tfpdp25.h"

namespace vido {

void RegisterDp25Drivers() {
    RegisterFpDriver(TFpDp25::kClassName, [] { return std::make_unique<TFpDp25>(); });
}

}  // namespace vido
