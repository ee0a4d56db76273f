#pragma once
// One-call registry access: each call points a short-lived TRegistry at the key (creating
// the key when it is missing and may be created), does its one operation and lets it go.

#include <string_view>

#include "runtime/value.h"

namespace vido {

// The value as TRegistry::GetValue gives it; the empty text when there is none.
rt::Value REGREADENTRY(std::string_view path, std::string_view name);
bool REGWRITEENTRY(std::string_view path, std::string_view name, const rt::Value& value);
bool REGDELETEENTRY(std::string_view path, std::string_view name);

}  // namespace vido
