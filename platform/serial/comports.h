#pragma once
// Which device file stands for a serial port number. The setting is the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\vido\Serial\COM<n> (a path such as /dev/ttyUSB0); without
// it port n is /dev/ttyS<n-1>.

#include <string>

namespace platform::serial {

std::string ComPortPath(int port);
// Stores the setting; an empty path removes it. False when the registry refused.
bool SetComPortPath(int port, const std::string& path);

}  // namespace platform::serial
