#pragma once
// The web update check: which program files the maker's web host has for this product
// and version that the program folder lacks or holds in an older state; offered to the
// update dialog when the cashier agrees. The host is a setting (an https address, checked
// against its certificate and name); without one there is nothing to check.

#include <functional>
#include <optional>
#include <string>

#include "runtime/value.h"

namespace vido {

// The update dialog belongs to the setup screens above the shell; the program installs
// the opener at start. It gets the new rows ({name, size, date, time} each), shows the
// dialog without a modal loop and returns.
using UpdateDialogOpener = std::function<void(const rt::Value& rows)>;
void SetUpdateDialogOpener(UpdateDialogOpener opener);

// The program folder, the folder of the running program (not the working folder it was
// started in), and its update folder, with a trailing separator. A test names another.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
std::string UpdateFolder();
// The install script the update dialog writes and the exit procedure runs: the update
// script setting, relative to the program folder.
std::string UpdateScriptPath();

// Percent-encodes everything but letters, digits and "-._~".
std::string UpdateQueryValue(const std::string& text);

// GET of the path and query on the maker's host; the body only after HTTP 200, else
// nullopt (no https host set, not reached, an untrusted certificate, another status, a body
// longer than maxBytes, refused before it is held whole).
std::optional<std::string> UpdateGet(const std::string& pathAndQuery, long long maxBytes);

// The check. With "INFO" a check that finds nothing new says so, and so does one that has
// no https host to ask; any other mode stays silent. No answer, an empty one or one that
// is not a list end it silently.
void UPDATE(const std::string& mode = "INFO");

inline constexpr const char* kNoUpdateHost = "Server za nadogradnju programa nije podesen.";
inline constexpr const char* kUpdateHostNotHttps =
    "Server za nadogradnju programa mora imati https adresu.";

}  // namespace vido
