#pragma once
// Whether the device carried out a command whose reply was lost, judged by how one of its
// amounts (the receipt's total, what it was paid, the day's takings) grew: a command that
// adds step to a sum the device held at before, told by the sum now. Unknown when the sum
// cannot tell, and then nothing is sent again.

#include "runtime/money.h"

namespace vido {

enum class FpTook { Yes, No, Unknown };

FpTook FpTookByGrowth(rt::Money before, rt::Money step, rt::Money now);

}  // namespace vido
