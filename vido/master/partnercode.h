#pragma once
// Partner codes: five decimal digits with leading zeros, the next one above the highest.

#include <optional>
#include <string>

namespace vido {

// The highest well-formed code as the database returns it ("" for none) -> the next code;
// nothing when 99999 is taken.
std::optional<std::string> NextPartnerCode(const std::string& highest);

}  // namespace vido
