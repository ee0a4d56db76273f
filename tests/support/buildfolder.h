#pragma once
// The build folder tests write their output under (screenshots, rendered reports): the one
// ctest names, else the one this test was built in; never the folder a test was started
// from, which may be the source tree.

#include <QString>

namespace vt {

QString BuildDir();

}  // namespace vt
