#pragma once
// The database server's folder as the access dialog uses it: the data folder holding
// pg_hba.conf and the control program that makes the running server read it again.

#include <string>

namespace vido {

// <path>/Data, or <path>/data when only that one exists.
std::string ServerDataFolder(const std::string& path);
std::string ServerHbaFile(const std::string& path);

// Replaces the access file through a temporary file renamed over it, and gives it back its
// owner and group where this process may: the server must still be able to read it.
bool SaveHbaFile(const std::string& file, const std::string& text);

// Runs <path>/bin/pg_ctl reload -D <data folder> -s as an argument list (no shell) and
// waits for it; true when it ran and exited with 0.
bool ReloadServer(const std::string& path);

}  // namespace vido
