#pragma once
// Which device file stands for a parallel port number. The setting is the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\vido\Parallel\LPT<n> (a path such as /dev/usb/lp0); without
// it port n is /dev/lp<n-1>.

#include <string>

namespace platform::parallel {

std::string LptPortPath(int port);
// Stores the setting; an empty path removes it. False when the registry refused.
bool SetLptPortPath(int port, const std::string& path);

}  // namespace platform::parallel
