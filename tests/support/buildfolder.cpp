#include "tests/support/buildfolder.h"

namespace vt {

// Reads VIDO_BUILD_DIR from the environment, else the compiled-in VIDO_TEST_BUILD_DIR.
QString BuildDir() { return qEnvironmentVariable("VIDO_BUILD_DIR", VIDO_TEST_BUILD_DIR); }

}  // namespace vt
