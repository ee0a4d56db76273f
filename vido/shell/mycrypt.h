#pragma once
// Password scrambler of the master servers' user tables (versions 1.000 and 1.500): a
// one-way text of exactly 10 characters, compared, never turned back.

#include <string>
#include <string_view>

namespace vido {

// Scrambles the trimmed text (filled up with the pad, first 10 characters) with the
// trimmed key (filled up with the default key, first 10; blank = the default key). The
// default key and the pad are the settings' (Settings::CryptKey, CryptPad).
std::string MYCRYPT(std::string_view text, std::string_view key);

// The same with the default key and pad given (each 10 characters).
std::string MYCRYPT(std::string_view text, std::string_view key, std::string_view defaultKey,
                    std::string_view pad);

}  // namespace vido
