#pragma once
// Password scrambler of the master servers' user tables (versions 1.000 and 1.500): a text of
// exactly 10 characters, compared, never turned back by the program. It is not a hash and
// not encryption: every character is shifted by the same amount, the sum of the key's codes,
// so anyone with the key (a setting with a known default) or one known password gets the
// others back. The stored format is the master servers', so it stays; treat the scrambled
// passwords as passwords in the clear.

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
