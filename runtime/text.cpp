/*
 * Implements the UTF-8 text helpers on a single validator, SequenceLength, which every character
 * walk uses to step over one code point. A valid sequence counts as one character, and so does
 * each invalid byte, so Len, Left, SubStr and the padding functions agree with Decode on where
 * characters begin. Case folding decodes one sequence at a time, maps it through UpperChar or
 * LowerChar and re-encodes it, while ASCII and invalid bytes skip that round trip. Searches and
 * replacements work on bytes and turn a found offset into a character count only where a position
 * is returned.
 */
#include "runtime/text.h"

#include <algorithm>

namespace rt {

namespace {

// Length of a valid UTF-8 sequence starting at s[i], or 0 if it is not one.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. Any other lead byte, a continuation byte included, is invalid.
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    // A sequence cut off by the end of the text is invalid and is never read past the end.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;  // overlong
    return n;
}

// Byte offset of the character with 0-based index idx (s.size() when past the end).
std::size_t ByteOffset(std::string_view s, std::size_t idx) {
    std::size_t i = 0;
    while (idx > 0 && i < s.size()) {
        std::size_t n = SequenceLength(s, i);
        // An invalid byte still advances the walk by one, so it counts as a character.
        i += n ? n : 1;
        --idx;
    }
    return std::min(i, s.size());
}

}  // namespace

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = SequenceLength(s, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // An invalid byte becomes the code point with the same value, so a lone 0xE9 decodes as
        // U+00E9.
        if (n == 0) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte keeps only its payload bits, and each continuation byte then adds six
        // more.
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Picks the byte count from the value's range and spreads its bits six per continuation byte.
// Because a decoded invalid byte re-encodes as two bytes, Encode(Decode(s)) differs from s
// wherever s has invalid bytes.
std::string Encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string Encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t c : cps) out += Encode(c);
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t Len(std::string_view s) {
    std::size_t count = 0;
    // count goes up once per step, and each step covers one sequence or one invalid byte.
    for (std::size_t i = 0; i < s.size(); ++count) {
        std::size_t n = SequenceLength(s, i);
        i += n ? n : 1;
    }
    return count;
}

std::string Left(std::string_view s, long n) {
    if (n <= 0) return {};
    // ByteOffset stops at the end of the text, so an n beyond the length returns the whole text.
    return std::string(s.substr(0, ByteOffset(s, std::size_t(n))));
}

std::string Right(std::string_view s, long n) {
    if (n <= 0) return {};
    std::size_t len = Len(s);
    // The characters are counted once, and the cut is then found from the front: Right("abc", 2)
    // cuts after one character and gives "bc".
    if (std::size_t(n) >= len) return std::string(s);
    return std::string(s.substr(ByteOffset(s, len - std::size_t(n))));
}

std::string SubStr(std::string_view s, long start, long count) {
    // SubStr("abcdef", 0, 2) starts at 1 and gives "ab", and a start past the end gives an empty
    // text.
    if (start < 1) start = 1;
    std::size_t from = ByteOffset(s, std::size_t(start - 1));
    if (count < 0) return std::string(s.substr(from));
    std::string_view rest = s.substr(from);
    // count is measured within rest, so it counts characters from start.
    return std::string(rest.substr(0, ByteOffset(rest, std::size_t(count))));
}

std::string Replicate(std::string_view s, long n) {
    std::string out;
    // An n of zero or below gives an empty text.
    for (long i = 0; i < n; ++i) out += s;
    return out;
}

std::string Space(long n) { return n > 0 ? std::string(std::size_t(n), ' ') : std::string(); }

std::string PadR(std::string_view s, long width, char32_t fill) {
    if (width <= 0) return {};
    std::size_t len = Len(s);
    // A text wider than width is cut to width characters rather than returned whole.
    if (len >= std::size_t(width)) return Left(s, width);
    return std::string(s) + Replicate(Encode(fill), width - long(len));
}

std::string PadL(std::string_view s, long width, char32_t fill) {
    if (width <= 0) return {};
    std::size_t len = Len(s);
    if (len >= std::size_t(width)) return Left(s, width);
    return Replicate(Encode(fill), width - long(len)) + std::string(s);
}

std::string PadC(std::string_view s, long width, char32_t fill) {
    if (width <= 0) return {};
    std::size_t len = Len(s);
    if (len >= std::size_t(width)) return Left(s, width);
    // An odd remainder puts the extra fill on the right, so "abc" at width 6 gets one fill on the
    // left and two on the right.
    long total = width - long(len), left = total / 2;
    return Replicate(Encode(fill), left) + std::string(s) + Replicate(Encode(fill), total - left);
}

// Trimming removes only ASCII blanks, tabs, CR and LF, and all other whitespace stays.
std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string RTrim(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 &&
           (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r' || s[end - 1] == '\n'))
        --end;
    return std::string(s.substr(0, end));
}

std::string LTrim(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    return std::string(s.substr(b));
}

char32_t UpperChar(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: pairs with even upper / odd lower, except 0x139-0x148 and 0x179-0x17E
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
    // In these two runs the pairing is shifted so the odd code point is the upper one, and an even
    // one moves down by one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    // This second Cyrillic block folds by 0x50 rather than 0x20.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x1C6 || c == 0x1C5) return 0x1C4;  // dž digraph
    return c;
}

char32_t LowerChar(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    // LowerChar mirrors UpperChar range for range, so a fold added to one needs its counterpart in
    // the other for Upper and Lower to stay inverses.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c : c + 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    // The middle form 0x1C5 folds to the lower form here and to the upper form in UpperChar, so it
    // never survives a fold.
    if (c == 0x1C4 || c == 0x1C5) return 0x1C6;
    return c;
}

namespace {

// Maps every character through fold, with a fast path for ASCII; invalid bytes pass as is.
template <class AsciiFold, class CharFold>
std::string MapChars(std::string_view s, AsciiFold ascii, CharFold fold) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // ASCII bytes skip decoding, and every non-ASCII sequence is decoded and re-encoded on its
        // own.
        if (c < 0x80) {
            out += ascii(char(c));
            ++i;
            continue;
        }
        std::size_t n = SequenceLength(s, i);
        if (n == 0) {
            // An invalid byte is copied unchanged rather than re-encoded the way Decode would read
            // it.
            out += s[i++];
            continue;
        }
        // Decoding one valid sequence yields exactly one code point, so index 0 is the whole
        // character.
        out += Encode(fold(Decode(s.substr(i, n))[0]));
        i += n;
    }
    return out;
}

}  // namespace

std::string Upper(std::string_view s) {
    return MapChars(
        s, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }, UpperChar);
}

std::string Lower(std::string_view s) {
    return MapChars(
        s, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }, LowerChar);
}

bool IsAlphaChar(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
    // Beyond ASCII, a character is a letter only when its upper and lower folds differ, so uncased
    // symbols at 0xC0 and above are not letters.
    return c >= 0xC0 && UpperChar(c) != LowerChar(c);
}

bool IsDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

std::size_t At(std::string_view needle, std::string_view s) {
    if (needle.empty()) return 0;
    auto pos = s.find(needle);
    if (pos == std::string_view::npos) return 0;
    // The byte offset is turned into a character count, so At("č", "ač") gives 2.
    return Len(s.substr(0, pos)) + 1;
}

std::string StrTran(std::string_view s, std::string_view from, std::string_view to) {
    // An empty from would match everywhere, so the text is returned unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    std::size_t i = 0;
    for (;;) {
        auto pos = s.find(from, i);
        if (pos == std::string_view::npos) break;
        out.append(s.substr(i, pos - i));
        out.append(to);
        // The scan resumes after each replaced match, so matches never overlap and inserted text
        // is not searched again: StrTran("aaa", "aa", "b") gives "ba".
        i = pos + from.size();
    }
    out.append(s.substr(i));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The fast ASCII check runs only when the byte lengths are equal. Any non-ASCII byte, or a
    // difference in length, falls through to comparing the Upper forms of both.
    if (a.size() == b.size()) {
        bool ascii = true, same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]),
                          y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            // OR-ing with 0x20 merges an ASCII letter's two cases. Non-letters must match exactly,
            // so '@' and '`' stay distinct even though both OR to 0x60.
            same = (x | 0x20) == (y | 0x20) &&
                   ((x | 0x20) >= 'a' && (x | 0x20) <= 'z' ? true : x == y);
        }
        if (ascii) return same;
    }
    return Upper(a) == Upper(b);
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    // An empty separator returns the whole text as the only piece.
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    std::size_t i = 0;
    for (;;) {
        auto pos = s.find(sep, i);
        if (pos == std::string_view::npos) break;
        out.emplace_back(s.substr(i, pos - i));
        i = pos + sep.size();
    }
    // The text after the last separator is always added, so "a;" splits into {"a", ""} and an
    // empty text into {""}.
    out.emplace_back(s.substr(i));
    return out;
}

}  // namespace rt
