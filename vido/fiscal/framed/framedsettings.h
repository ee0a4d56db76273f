#pragma once
// The operator a framed-protocol driver opens its fiscal receipts as: number and password,
// kept in the program's settings file (section "fiscal") with the device's factory values
// as defaults. The password is never shown or logged.

#include <string>

namespace vido::framed {

inline constexpr const char* kOperatorKey = "fiscal/operator";
inline constexpr const char* kPasswordKey = "fiscal/password";
inline constexpr const char* kDefaultOperator = "4";
inline constexpr const char* kDefaultPassword = "7522";

// The trimmed value of a key of the settings file, fallback when it is missing or blank.
std::string FpSetting(const char* key, const char* fallback);

std::string FpOperator();
std::string FpPassword();

}  // namespace vido::framed
