/*
 * Registers one factory lambda per driver class under that class's kClassName, so the registry can
 * later build a fresh instance of each model by name.
 */
#include "vido/fiscal/framed/frameddrivers.h"

#include <memory>

#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/framed/tfpgen200.h"
#include "vido/fiscal/framed/tfpgen200n.h"

namespace vido {

void RegisterFramedDrivers() {
    RegisterFpDriver(TFpGaleb::kClassName, [] { return std::make_unique<TFpGaleb>(); });
    RegisterFpDriver(TFpGen200::kClassName, [] { return std::make_unique<TFpGen200>(); });
    RegisterFpDriver(TFpGen200n::kClassName, [] { return std::make_unique<TFpGen200n>(); });
}

}  // namespace vido
