#include "vido/shell/tsalewindow.h"

namespace vido {

namespace {
SaleWindowFactory& Factory() {
    static SaleWindowFactory factory;
    return factory;
}
}  // namespace

void SetSaleWindowFactory(SaleWindowFactory factory) { Factory() = std::move(factory); }
const SaleWindowFactory& GetSaleWindowFactory() { return Factory(); }

}  // namespace vido
