#pragma once
// The database server's folder as the access dialog uses it: the data folder holding
// pg_hba.conf, and the installed server programs that make the running server read it again.
// Nothing is ever run from the chosen folder itself.

#include <cstddef>
#include <optional>
#include <string>

namespace vido {

// <path>/Data, or <path>/data when only that one exists.
std::string ServerDataFolder(const std::string& path);
std::string ServerHbaFile(const std::string& path);

// The access file's bytes; none when it is a link, not a regular file, larger than any
// access file a server is given (kHbaFileBytes) or cannot be read.
inline constexpr std::size_t kHbaFileBytes = 1u << 20;
std::optional<std::string> LoadHbaFile(const std::string& file);
// Replaces the access file through a new file renamed over it (never writing through a
// link), with its mode, owner and group where this process may: the server must still be
// able to read it.
bool SaveHbaFile(const std::string& file, const std::string& text);

// Why the folder is not a server's ("" when its data folder holds PG_VERSION and
// pg_hba.conf).
std::string ServerFolderProblem(const std::string& path);

// The installed server's pg_ctl of the data folder's PG_VERSION under systemRoot
// (<root>/<version>/bin/pg_ctl); "" when there is none.
inline constexpr const char* kSystemServerRoot = "/usr/lib/postgresql";
std::string SystemPgCtl(const std::string& path, const std::string& systemRoot = kSystemServerRoot);

// Runs that pg_ctl reload -D <data folder> -s as an argument list (no shell) and waits
// for it; true when it ran and exited with 0. Only for the server the program is connected
// to: servedData, that server's data_directory, must be the folder's data folder ("" when
// the connection cannot tell: nothing runs). pg_ctl signals whatever process the folder's
// postmaster.pid names.
bool ReloadWithSystemPgCtl(const std::string& path, const std::string& servedData,
                           const std::string& systemRoot = kSystemServerRoot);

}  // namespace vido
