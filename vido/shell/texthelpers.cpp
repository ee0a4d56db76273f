/*
 * Implements the shared text helpers on top of the runtime's text and number functions, with no
 * state of their own. STRTONUM is the one number reader: STRTOSEC and READDEFFROMSTRING call it on
 * the pieces they cut out. TrimBlanks is the shared trim that SPACEREMOVE and READDEFFROMSTRING
 * use to strip outer blanks.
 */
#include "vido/shell/texthelpers.h"

#include <algorithm>
#include <charconv>

#include "runtime/text.h"

namespace vido {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the blank (32) counts here; Tabs and line ends are content.
std::string TrimBlanks(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string NUMTOSTR(double value, int decimals) {
    // Out-of-range counts are pulled into 0..15, so -2 formats with no decimals and 20 with 15.
    decimals = std::clamp(decimals, 0, 15);
    return NTRIM(rt::Number(rt::Round(value, decimals), decimals));
}

rt::Number STRTONUM(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string digits;
    // The sign goes into the digit buffer so from_chars sees a minus; a plus is skipped again
    // before parsing.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
    std::size_t intStart = i;
    while (i < text.size() && IsDigit(text[i])) digits += text[i++];
    bool anyDigit = i > intStart;
    int decimals = 0;
    // A point counts only when a digit follows it: "7.x" reads as 7 with 0 decimals, while "
    // -3.25x" gives "-3.25" with 2 decimals.
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        digits += text[i++];
        while (i < text.size() && IsDigit(text[i])) {
            digits += text[i++];
            ++decimals;
        }
        anyDigit = true;
    }
    // Also guards from_chars against a buffer holding only a sign, as for "-" or "abc".
    if (!anyDigit) return rt::Number(0.0, 0);
    // from_chars reads "." whatever the C locale says.
    double v = 0.0;
    // std::from_chars does not accept a leading '+', so the pointer steps past it.
    const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
    std::from_chars(first, digits.data() + digits.size(), v);
    return rt::Number(v, decimals);
}

std::string QUOTEDOUBLE(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

std::string SPACEREMOVE(std::string_view text, long length) {
    std::string trimmed = TrimBlanks(text);
    std::string out;
    out.reserve(trimmed.size());
    for (char c : trimmed)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    if (length > 0) return rt::PadR(out, length);
    return out;
}

std::string URLESCAPE(std::string_view text) {
    static constexpr std::string_view kReserved = "!#$&'()*+,/:;=?@[]";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Characters outside the reserved set pass unchanged, including '%' and every byte of a
        // multi-byte character.
        if (kReserved.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        // Going through unsigned char keeps the high nibble right: '/' (0x2F) becomes "%2F".
        auto u = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
    }
    return out;
}

std::string SWPSTR(std::string_view text) {
    // Reversing decoded code points instead of bytes keeps multi-byte characters whole.
    std::u32string cps = rt::Decode(text);
    std::reverse(cps.begin(), cps.end());
    return rt::Encode(cps);
}

long STRTOSEC(std::string_view time) {
    // SubStr starts at 1, so "08:30:15" gives 8*3600 + 30*60 + 15 = 30615; a part past the end is
    // empty text and reads as 0.
    auto part = [&](long start) { return long(STRTONUM(rt::SubStr(time, start, 2)).value()); };
    return part(1) * 3600 + part(4) * 60 + part(7);
}

rt::Value READDEFFROMSTRING(std::string_view text, std::string_view separator,
                            std::string_view conversion) {
    // A conversion that is not blank is compared exactly, so anything else, including "da", turns
    // conversion off.
    std::string conv = TrimBlanks(conversion).empty() ? std::string("DA") : std::string(conversion);
    bool convert = conv == "DA";
    rt::Value items = rt::Value::NewArray();
    auto append = [&](std::string item) {
        // Only the first character is tested: "12ab" becomes 12, while "-5" and " 7" stay text.
        if (convert && !item.empty() && IsDigit(item[0])) items.Push(STRTONUM(item));
        else items.Push(std::move(item));
    };
    std::string_view rest = text;
    for (;;) {
        // With an empty separator the whole text is a single item.
        auto pos = separator.empty() ? std::string_view::npos : rest.find(separator);
        if (pos == std::string_view::npos) {
            append(std::string(rest));
            break;
        }
        append(TrimBlanks(rest.substr(0, pos)));
        rest = rest.substr(pos + separator.size());
        // A separator followed only by blanks ends the list, so "a, b," gives the items "a" and
        // "b".
        if (TrimBlanks(rest).empty()) break;
    }
    return items;
}

}  // namespace vido
