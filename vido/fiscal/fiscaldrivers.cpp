/*
 * Registers the fiscal drivers the program can create; here only the test driver.
 */
#include "vido/fiscal/fiscaldrivers.h"

#include <memory>

#include "vido/fiscal/tfptest.h"

namespace vido {

void RegisterFiscalDrivers() {
    // The factory lambda makes a new driver each time it is called.
    RegisterFpDriver(TFpTest::kClassName, [] { return std::make_unique<TFpTest>(); });
}

}  // namespace vido
