#include "vido/fiscal/framed/frameddrivers.h"

#include <memory>

#include "vido/fiscal/framed/tfpgaleb.h"

namespace vido {

void RegisterFramedDrivers() {
    RegisterFpDriver(TFpGaleb::kClassName, [] { return std::make_unique<TFpGaleb>(); });
}

}  // namespace vido
