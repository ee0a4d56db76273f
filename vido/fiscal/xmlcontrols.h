#pragma once
// Control characters in an XML text from a device program or service: XML has no place for
// them, raw or as a character reference, so one of them in one article's name would leave
// the whole document unreadable. Each is put as U+FFFD instead, which reads and marks the
// text that held it as bad data (ReadableName) while the rest of the document is read.

#include <string>
#include <string_view>

namespace vido {

// The text with every control character (below 32 but tab, line feed and carriage return),
// raw or as a character reference ("&#1;", "&#x1F;"), replaced by the reference "&#xFFFD;".
std::string MarkControlCharacters(std::string_view xml);

}  // namespace vido
