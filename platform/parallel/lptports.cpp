/*
 * Maps a parallel port number to a device path through a registry setting, one value per port
 * under one key.
 */
#include "platform/parallel/lptports.h"

#include "platform/registry/pathsetting.h"

namespace platform::parallel {

namespace {

constexpr const char* kKey = "SOFTWARE\\vido\\Parallel";

std::string ValueName(int port) { return "LPT" + std::to_string(port); }

}  // namespace

std::string LptPortPath(int port) {
    // Port 1 reads value LPT1 and defaults to /dev/lp0.
    return registry::ReadPathSetting(kKey, ValueName(port), "/dev/lp" + std::to_string(port - 1));
}

bool SetLptPortPath(int port, const std::string& path) {
    return registry::WritePathSetting(kKey, ValueName(port), path);
}

}  // namespace platform::parallel
