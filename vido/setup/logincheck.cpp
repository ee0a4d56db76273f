/*
 * Checks a typed password against the stored one. For scrambled master versions, and any user but
 * the administrator, the raw stored text is compared with MYCRYPT of password and user; otherwise
 * it is trimmed and capitalised first. SameText does every comparison.
 */
#include "vido/setup/logincheck.h"

#include "runtime/text.h"
#include "vido/shell/mycrypt.h"

namespace vido {

namespace {
// The master versions the settings dialog offers whose user tables hold scrambled passwords.
const char* const kScrambledVersions = "1.000 1.500";
}  // namespace

bool ScrambledPasswords(std::string_view masterVersion) {
    // Example: " 1.500 " trims to "1.500", which occurs in the list, so true; "2.000" does not.
    const std::string v = rt::AllTrim(masterVersion);
    return !v.empty() && std::string_view(kScrambledVersions).find(v) != std::string_view::npos;
}

bool PasswordMatches(std::string_view masterVersion, const std::string& typedUser,
                     const std::string& typedPassword, const std::string& stored) {
    if (ScrambledPasswords(masterVersion) && typedUser != kAdminUser)
        return SameText(stored, MYCRYPT(typedPassword, typedUser));
    return SameText(rt::Upper(rt::AllTrim(stored)), typedPassword);
}

bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    // Unequal lengths start the result at one, so padding the shorter text with zeros can never
    // make it equal.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

}  // namespace vido
