#include "platform/serial/comports.h"

#include "platform/registry/registry.h"

namespace platform::serial {

namespace {

using namespace platform::registry;

constexpr const char* kKey = "SOFTWARE\\vido\\Serial";

std::string ValueName(int port) { return "COM" + std::to_string(port); }

}  // namespace

std::string ComPortPath(int port) {
    std::string fallback = "/dev/ttyS" + std::to_string(port - 1);
    HKey key = 0;
    if (RegOpenKeyEx(kLocalMachine, kKey, KEY_READ, &key) != kSuccess) return fallback;
    std::uint32_t type = 0;
    std::string data;
    long rc = RegQueryValueEx(key, ValueName(port), &type, &data, 4096);
    RegCloseKey(key);
    if (rc != kSuccess || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
    while (!data.empty() && data.back() == '\0') data.pop_back();
    return data.empty() ? fallback : data;
}

bool SetComPortPath(int port, const std::string& path) {
    HKey key = 0;
    if (RegCreateKeyEx(kLocalMachine, kKey, KEY_ALL_ACCESS, &key) != kSuccess) return false;
    long rc = path.empty() ? RegDeleteValue(key, ValueName(port))
                           : RegSetValueEx(key, ValueName(port), REG_SZ, path + '\0');
    RegCloseKey(key);
    return rc == kSuccess || (path.empty() && rc == kFileNotFound);
}

}  // namespace platform::serial
