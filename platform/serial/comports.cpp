/*
 * Both functions use the registry value COM<n> under kKey, so ComPortPath returns what
 * SetComPortPath stored; port 3 falls back to /dev/ttyS2.
 */
#include "platform/serial/comports.h"

#include "platform/registry/pathsetting.h"

namespace platform::serial {

namespace {

constexpr const char* kKey = "SOFTWARE\\vido\\Serial";

std::string ValueName(int port) { return "COM" + std::to_string(port); }

}  // namespace

std::string ComPortPath(int port) {
    return registry::ReadPathSetting(kKey, ValueName(port), "/dev/ttyS" + std::to_string(port - 1));
}

bool SetComPortPath(int port, const std::string& path) {
    return registry::WritePathSetting(kKey, ValueName(port), path);
}

}  // namespace platform::serial
