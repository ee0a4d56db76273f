#include "vido/shell/mycrypt.h"

#include <array>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

// The 10 result codes are single bytes as the WIN1250 databases store them; through the
// UTF-8 connection each reads back as its code page 1250 character, so the result is
// written that way to compare equal with a stored password. The five codes 1250 leaves
// unassigned stand for the C1 controls of the same number.
constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The stored byte's character.
char32_t FromCode(unsigned code) { return code < 0x80 ? char32_t(code) : kCp1250High[code - 0x80]; }

std::u32string TrimBlanks(std::u32string s) {
    auto b = s.find_first_not_of(U' ');
    if (b == std::u32string::npos) return {};
    return s.substr(b, s.find_last_not_of(U' ') - b + 1);
}

// The trimmed text followed by the filler, first 10 characters.
std::u32string Ten(std::string_view text, std::string_view filler) {
    std::u32string t = TrimBlanks(rt::Decode(text)) + rt::Decode(filler);
    return t.substr(0, 10);
}

}  // namespace

std::string MYCRYPT(std::string_view text, std::string_view key) {
    Settings settings;
    return MYCRYPT(text, key, settings.CryptKey(), settings.CryptPad());
}

std::string MYCRYPT(std::string_view text, std::string_view key, std::string_view defaultKey,
                    std::string_view pad) {
    std::u32string k =
        TrimBlanks(rt::Decode(key)).empty() ? Ten(defaultKey, "") : Ten(key, defaultKey);
    std::u32string t = Ten(text, pad);
    std::u32string out;
    // Counted by the codes of code page 852, in which the master servers' scrambled
    // passwords were made.
    for (char32_t c : t) {
        unsigned v = rt::Cp852Code(c);
        for (char32_t kc : k) {
            v += rt::Cp852Code(kc);
            if (v > 255) v -= 255;
        }
        out += FromCode(v);
    }
    return rt::Encode(out);
}

}  // namespace vido
