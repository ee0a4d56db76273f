#include "vido/fiscal/framed/frameddrivers.h"

#include <memory>

#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/framed/tfpgen200.h"

namespace vido {

void RegisterFramedDrivers() {
    RegisterFpDriver(TFpGaleb::kClassName, [] { return std::make_unique<TFpGaleb>(); });
    RegisterFpDriver(TFpGen200::kClassName, [] { return std::make_unique<TFpGen200>(); });
}

}  // namespace vido
