#pragma once
// User codes: two digits, "01" to "99", never reused. The row whose code is six zeros
// belongs to the database; only well-formed two-digit codes count toward the next one.

#include <optional>
#include <string>
#include <string_view>

namespace vido {

// The highest well-formed code, NULL when there is none.
inline constexpr const char* kUserMaxCode =
    "select max(sifra) as sifra from korisnik where trim(sifra) ~ '^[0-9]{2}$';";

// The code after `highest` (its leading digits count, none counts as 0), two digits;
// nullopt when it would not fit in two.
std::optional<std::string> NextUserCode(std::string_view highest);

struct UserCodeRead {
    bool read = false;                // false: the statement failed (already reported)
    std::optional<std::string> code;  // nullopt: every code is taken
};

// The next free code as the database has them now.
UserCodeRead ReadNextUserCode();

}  // namespace vido
