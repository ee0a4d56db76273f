#pragma once
// Presentation parameters of window parts: {code, value} pairs given at creation.
// 2 foreground colour, 4 background colour (colour numbers), 15 font ("8.Arial").

#include <vector>

#include "runtime/value.h"

class QWidget;

namespace vido {

constexpr int XBP_PP_FGCLR = 2;
constexpr int XBP_PP_BGCLR = 4;
constexpr int XBP_PP_COMPOUNDNAME = 15;

struct PresParam {
    int code = 0;
    rt::Value value;
};
using PresParams = std::vector<PresParam>;

// Applies the pairs in order (a later pair of the same code wins); unknown codes are ignored.
void ApplyPresParams(QWidget* w, const PresParams& pp);

}  // namespace vido
