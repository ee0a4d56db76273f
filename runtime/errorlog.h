#pragma once
// The error log: technical text the user is spared (the server's words behind a short
// message). One line per call, with the time, appended to the file named here; the default
// is "vido-error.log" in the working folder, or the file VIDO_ERROR_LOG names.

#include <string>

namespace rt {

void SetErrorLogPath(const std::string& path);
std::string ErrorLogPath();
void ErrorLog(const std::string& text);

}  // namespace rt
