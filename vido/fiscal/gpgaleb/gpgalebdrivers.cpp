/*
 * Registers four Galeb-family driver classes under their class names, each with a factory building
 * a fresh instance, so the registry can create a driver by its name.
 */
#include "vido/fiscal/gpgaleb/gpgalebdrivers.h"

#include <memory>

#include "vido/fiscal/gpgaleb/tfp600.h"
#include "vido/fiscal/gpgaleb/tgpgaleb.h"
#include "vido/fiscal/gpgaleb/tgpgaleb350.h"
#include "vido/fiscal/gpgaleb/tgpgaleb550.h"

namespace vido {

void RegisterGpGalebDrivers() {
    RegisterFpDriver(TGpGaleb::kClassName, [] { return std::make_unique<TGpGaleb>(); });
    RegisterFpDriver(TGpGaleb550::kClassName, [] { return std::make_unique<TGpGaleb550>(); });
    RegisterFpDriver(TGpGaleb350::kClassName, [] { return std::make_unique<TGpGaleb350>(); });
    RegisterFpDriver(TFp600::kClassName, [] { return std::make_unique<TFp600>(); });
}

}  // namespace vido
