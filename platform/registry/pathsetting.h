#pragma once
// A device path kept as a string value under HKEY_LOCAL_MACHINE (the port maps of the
// serial and parallel stand-ins).

#include <string>

namespace platform::registry {

// The value `name` of `key`; `fallback` when the key, the value or its text is missing.
std::string ReadPathSetting(const char* key, const std::string& name, const std::string& fallback);
// Stores the value; an empty path removes it. False when the registry refused.
bool WritePathSetting(const char* key, const std::string& name, const std::string& path);

}  // namespace platform::registry
