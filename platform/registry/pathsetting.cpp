/*
 * Reads and writes one string value under HKEY_LOCAL_MACHINE through the registry store, closing
 * each handle before the result is judged, so every failure becomes the fallback or false.
 */
#include "platform/registry/pathsetting.h"

#include "platform/registry/registry.h"

namespace platform::registry {

std::string ReadPathSetting(const char* key, const std::string& name, const std::string& fallback) {
    HKey h = 0;
    if (RegOpenKeyEx(kLocalMachine, key, KEY_READ, &h) != kSuccess) return fallback;
    std::uint32_t type = 0;
    std::string data;
    // Data longer than 4096 bytes gives kMoreData, so the fallback is returned.
    long rc = RegQueryValueEx(h, name, &type, &data, 4096);
    RegCloseKey(h);
    if (rc != kSuccess || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
    while (!data.empty() && data.back() == '\0') data.pop_back();
    // A value holding only NULs counts as missing.
    return data.empty() ? fallback : data;
}

bool WritePathSetting(const char* key, const std::string& name, const std::string& path) {
    HKey h = 0;
    if (RegCreateKeyEx(kLocalMachine, key, KEY_ALL_ACCESS, &h) != kSuccess) return false;
    // Stored with a terminating NUL, which the read strips again.
    long rc = path.empty() ? RegDeleteValue(h, name) : RegSetValueEx(h, name, REG_SZ, path + '\0');
    RegCloseKey(h);
    // Removing a value that is already absent counts as success.
    return rc == kSuccess || (path.empty() && rc == kFileNotFound);
}

}  // namespace platform::registry
