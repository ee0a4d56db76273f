/*
 * Holds the single installed sale-window factory in a function-local static, which the setter
 * replaces and the getter returns by reference.
 */
#include "vido/shell/tsalewindow.h"

#include "vido/shell/hooks.h"

namespace vido {

namespace {
SaleWindowFactory& Factory() {
    static SaleWindowFactory factory;
    return factory;
}
}  // namespace

// The registered check reports true once a non-empty factory has been installed.
const HookEntry kSaleWindowFactoryHook("SetSaleWindowFactory", [] { return bool(Factory()); });

void SetSaleWindowFactory(SaleWindowFactory factory) { Factory() = std::move(factory); }
const SaleWindowFactory& GetSaleWindowFactory() { return Factory(); }

}  // namespace vido
