#pragma once
// Texts in Serbian alphabetical order (Serbian Latin: C, Č, Ć, D, Dž, Đ, ... L, Lj, ...
// N, Nj, ... S, Š, ... Z, Ž; letter case second), the order of the platform's ordinary
// comparison of texts. Thread-safe.

#include <string>
#include <string_view>

namespace rt {

// A key whose byte order (std::string's <) is the Serbian order of the texts. Sorting many
// texts computes it once per text; texts that are not valid UTF-8 still get a key.
std::string CollationKey(std::string_view utf8);

// The same key appended to out (no allocation of its own once out has room).
void AppendCollationKey(std::string_view utf8, std::string& out);

// a before b in Serbian order.
bool CollateLess(std::string_view a, std::string_view b);

}  // namespace rt
