#pragma once
// The runtime's copy of a file to a printer port ("LPT1"): the file's bytes go unchanged
// to the device file that lptports.h maps the port number to.

#include <string>

namespace platform::parallel {

// False when the file cannot be read, the port's device cannot be opened (it is never
// created: a port that is not there stays absent) or takes fewer bytes than the file holds.
bool CopyFileToLpt(const std::string& file, int port);

}  // namespace platform::parallel
