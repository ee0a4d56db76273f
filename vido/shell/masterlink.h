#pragma once
// The master server as the settings row names it (Master_Host, Master_Db, Master_User,
// Master_Pass) with the port from the program's settings, and the link "mpersist" that
// the local database server keeps to it during a login turn when the row asks for one.
// The connection text holds the password: it is never shown or logged.

#include <string>

namespace vido {

// A value of a libpq connection text: in single quotes, quote and backslash escaped.
std::string ConnParam(const std::string& keyword, const std::string& value);

// What every master connection adds: the sslmode of the settings and, where the client
// library (of the given version) knows it, a refusal of clear-text password authentication.
std::string MasterConnOptions(int libVersion);
// The same for the client library the program loads.
std::string MasterConnOptions();

// libpq connection text of the master server; the stored values trimmed of outer blanks. The
// options suit the client library of the given version (by default the program's).
std::string MasterConnInfo();
std::string MasterConnInfo(int libVersion);

// True when both Master_Present and Master_Persist are set.
bool MasterPersist();

// Opens "mpersist" on the default connection and gives its session the search path with
// the year schema and the date style. A failure shows the database's message; false then.
bool MasterLinkOpen();
// Closes "mpersist".
void MasterLinkClose();

}  // namespace vido
