#pragma once
// A driver for the device-articles screen alone: the operations the screen never calls do
// nothing; a test gives it the article operations it plays.

#include <string>
#include <utility>

#include "tests/support/quietfpdriver.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

class ScreenDriver : public QuietFpDriver {
public:
    std::string ClassName() const override { return "TFpScreen"; }
};

}  // namespace vt
