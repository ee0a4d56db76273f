#pragma once
// Value serialisation for binary registry values: texts, numbers (with their decimals),
// dates, logicals, NIL and nested arrays. Objects and code blocks are written as NIL.
// Reading checks every length: malformed or truncated bytes give NIL, never a crash.

#include <string>
#include <string_view>

#include "runtime/value.h"

namespace platform {

std::string Var2Bin(const rt::Value& value);
rt::Value Bin2Var(std::string_view bytes);

}  // namespace platform
