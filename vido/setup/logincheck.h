#pragma once
// Whether a typed password opens a user's row of korisnik. The master server replicates
// the users: its versions 1.000 and 1.500 keep every password but the administrator's
// scrambled (MYCRYPT of password and user name); the others keep them as typed.

#include <string>
#include <string_view>

namespace vido {

// The administrator, compared as typed whatever the master version.
inline constexpr const char* kAdminUser = "ADMIN";

// True when the version (trimmed) is one whose users carry scrambled passwords. An empty
// version (no master chosen) is not.
bool ScrambledPasswords(std::string_view masterVersion);

// typedUser and typedPassword trimmed and in capitals; stored as the row gives it (a
// null reads as empty).
bool PasswordMatches(std::string_view masterVersion, const std::string& typedUser,
                     const std::string& typedPassword, const std::string& stored);

// Equality of two texts whose running time does not depend on where they differ.
bool SameText(std::string_view a, std::string_view b);

}  // namespace vido
