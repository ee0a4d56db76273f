/*
 * Converts text between the program's UTF-8 and a fiscal device's Latin or Cyrillic letter table,
 * and parses device answers. Outbound, FormatTxt applies the case step, converts to 852, folds
 * two-letter groups into placeholder bytes for Cyrillic, and maps letter by letter through a
 * LetterMap. Inbound runs the reverse, expanding placeholders. Extract splits an answer into typed
 * values, reading dates through DeviceDate.
 */
#include "vido/fiscal/framed/devicetext.h"

#include <algorithm>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "vido/shell/texthelpers.h"

namespace vido::framed {

namespace {

// Placeholders of the two-letter groups inside the conversion.
constexpr unsigned char kLJ = 250, kNJ = 251, kDZ = 252, klj = 253, knj = 254, kdz = 255;
constexpr unsigned char kZcaron852 = 166, kzcaron852 = 167;

// Occurrences are replaced left to right without overlap, into a new string, so an inserted byte
// is never searched again. from must not be empty, or the search would find it at the same place
// forever.
void ReplaceAll(std::string& s, std::string_view from, unsigned char to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out.append(s, pos, hit - pos).push_back(char(to));
    s = out.append(s, pos);
}

std::string Bytes(std::initializer_list<unsigned char> codes) {
    std::string s;
    for (auto c : codes) s += char(c);
    return s;
}

// 852 bytes to a device table, letter by letter; the first matching row counts.
std::string ToDevice(const LetterMap& map, std::string s, bool cyrillic) {
    // Only the Cyrillic table has single letters for these groups. Any capitalisation folds, and
    // the case of the first letter picks the placeholder, so both "Lj" and "LJ" become kLJ.
    if (cyrillic) {
        ReplaceAll(s, "LJ", kLJ);
        ReplaceAll(s, "Lj", kLJ);
        ReplaceAll(s, "lJ", klj);
        ReplaceAll(s, "lj", klj);
        ReplaceAll(s, "NJ", kNJ);
        ReplaceAll(s, "Nj", kNJ);
        ReplaceAll(s, "nJ", knj);
        ReplaceAll(s, "nj", knj);
        ReplaceAll(s, Bytes({'D', kZcaron852}), kDZ);
        ReplaceAll(s, Bytes({'D', kzcaron852}), kDZ);
        ReplaceAll(s, Bytes({'d', kZcaron852}), kdz);
        ReplaceAll(s, Bytes({'d', kzcaron852}), kdz);
    }
    for (char& ch : s) {
        auto c = static_cast<unsigned char>(ch);
        // A control byte would end or break the request frame.
        if (c < 0x20 || c == 0x7F) {
            ch = ' ';
            continue;
        }
        // Upper-case codes are searched before lower-case ones. A byte found in no row, such as a
        // digit or punctuation mark, passes unchanged.
        auto upper = std::find_if(map.begin(), map.end(), [c](auto& r) { return r.upper852 == c; });
        if (upper != map.end()) {
            ch = char(cyrillic ? upper->upperCyr : upper->upperLat);
            continue;
        }
        auto lower = std::find_if(map.begin(), map.end(), [c](auto& r) { return r.lower852 == c; });
        if (lower != map.end()) ch = char(cyrillic ? lower->lowerCyr : lower->lowerLat);
    }
    return s;
}

// Device bytes of either table to 852, the placeholders expanded to their two letters.
std::string FromDevice(const LetterMap& map, std::string_view s) {
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        // Both the Latin and Cyrillic columns are searched, so one routine reads either table. A
        // device byte mapped onto a placeholder is expanded by the switch below.
        auto upper = std::find_if(map.begin(), map.end(),
                                  [c](auto& r) { return r.upperLat == c || r.upperCyr == c; });
        auto lower = std::find_if(map.begin(), map.end(),
                                  [c](auto& r) { return r.lowerLat == c || r.lowerCyr == c; });
        if (upper != map.end()) c = upper->upper852;
        else if (lower != map.end()) c = lower->lower852;
        switch (c) {
            case kLJ: out += "LJ"; break;
            case klj: out += "lj"; break;
            case kNJ: out += "NJ"; break;
            case knj: out += "nj"; break;
            case kDZ: out += Bytes({'D', kZcaron852}); break;
            case kdz: out += Bytes({'d', kzcaron852}); break;
            default: out += char(c);
        }
    }
    return out;
}

// An unknown type letter gives nil, which Extract leaves out of the result.
rt::Value Typed(char type, const std::string& field) {
    switch (type) {
        case 'C':
        case 'T': return field;
        case 'N': return STRTONUM(field);
        case 'D': return DeviceDate(field);
        case 'L': return field == "1" || field == "T" || field == "P";
        default: return rt::Value();
    }
}

// One to four ASCII digits are accepted, anything else gives -1, so a date part cannot overflow.
int Digits(std::string_view s) {
    if (s.empty() || s.size() > 4) return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::string CaseStep(std::string_view text, std::string_view mode) {
    if (mode == "A") return rt::Upper(text);
    // F capitalises the first character and lowers the rest; any other mode returns the text as it
    // is.
    if (mode == "F") return rt::Upper(rt::Left(text, 1)) + rt::Lower(rt::SubStr(text, 2));
    return std::string(text);
}

LetterMap DeviceLetters() {
    // The Lj, Nj and Dž rows use the placeholder bytes as their 852 codes, so ToDevice maps the
    // folded groups like single letters.
    return {
        {65, 97, 192, 224, 65, 97},      // A
        {66, 98, 193, 225, 66, 98},      // B
        {86, 118, 194, 226, 86, 118},    // V
        {71, 103, 195, 227, 71, 103},    // G
        {68, 100, 196, 228, 68, 100},    // D
        {209, 208, 128, 144, 218, 250},  // Đ
        {69, 101, 197, 229, 69, 101},    // E
        {166, 167, 198, 230, 219, 251},  // Ž
        {90, 122, 199, 231, 90, 122},    // Z
        {73, 105, 200, 232, 73, 105},    // I
        {74, 106, 163, 188, 74, 106},    // J
        {75, 107, 202, 234, 75, 107},    // K
        {76, 108, 203, 235, 76, 108},    // L
        {250, 253, 138, 154, 0, 0},      // Lj
        {77, 109, 204, 236, 77, 109},    // M
        {78, 110, 205, 237, 78, 110},    // N
        {251, 254, 140, 156, 0, 0},      // Nj
        {79, 111, 206, 238, 79, 111},    // O
        {80, 112, 207, 239, 80, 112},    // P
        {82, 114, 208, 240, 82, 114},    // R
        {83, 115, 209, 241, 83, 115},    // S
        {84, 116, 210, 242, 84, 116},    // T
        {143, 134, 142, 158, 220, 252},  // Ć
        {85, 117, 211, 243, 85, 117},    // U
        {70, 102, 212, 244, 70, 102},    // F
        {72, 104, 213, 245, 72, 104},    // H
        {67, 99, 214, 246, 67, 99},      // C
        {172, 159, 215, 247, 221, 253},  // Č
        {252, 255, 143, 159, 0, 0},      // Dž
        {230, 231, 216, 248, 222, 254},  // Š
    };
}

std::vector<std::string> TaxLetters() {
    std::vector<std::string> letters;
    // Each letter's vector index is its tax group, as TaxGroup reads it back.
    for (unsigned char c : {192, 195, 196, 128, 197, 198, 200, 163, 202})
        letters.emplace_back(1, char(c));
    return letters;
}

// An unknown letter gives -1; for a letter listed twice, the first index wins.
int TaxGroup(const std::vector<std::string>& letters, std::string_view letter) {
    auto it = std::find(letters.begin(), letters.end(), letter);
    return it == letters.end() ? -1 : int(it - letters.begin());
}

std::string FormatTxt(const LetterMap& map, std::string_view text, std::string_view from,
                      std::string_view to, std::string_view caseMode) {
    // Only these two directions are handled. The case step runs before conversion going out and
    // after it coming back, and any other pair gives an empty string.
    if (from == kCp852 && (to == kCpFprLat || to == kCpFprCyr))
        return ToDevice(map, rt::Utf8ToCp852(CaseStep(text, caseMode)), to == kCpFprCyr);
    if (from == kCpFpr && to == kCp852)
        return CaseStep(rt::Cp852ToUtf8(FromDevice(map, text)), caseMode);
    return "";
}

rt::Array Extract(std::string& data, std::string_view types, std::string_view separator) {
    if (separator.empty()) separator = ",";
    // A boolean first field may arrive joined to the next field. A comma is inserted after its
    // first character, so "1ABC" splits as "1" and "ABC". The caller's data is changed in place.
    if (separator == "," && !types.empty() && types[0] == 'L' && data.size() > 1 && data[1] != ',')
        data.insert(1, ",");
    rt::Value split = READDEFFROMSTRING(data, separator, "NE");
    std::vector<std::string> fields;
    for (std::size_t i = 1; i <= split.Size(); ++i) fields.push_back(split[i].Text());
    // Extra comma-split fields are joined back into the last typed field, so types "NC" and
    // "5,a,b" give 5 and "a,b".
    if (separator == "," && fields.size() > types.size() && !types.empty()) {
        for (std::size_t i = types.size(); i < fields.size(); ++i)
            fields[types.size() - 1] += "," + fields[i];
        fields.resize(types.size());
    }
    rt::Array values;
    // Fields beyond the types, and types beyond the fields, are dropped.
    for (std::size_t i = 0; i < std::min(fields.size(), types.size()); ++i) {
        rt::Value v = Typed(types[i], fields[i]);
        if (!v.IsNil()) values.push_back(std::move(v));
    }
    return values;
}

rt::Date DeviceDate(std::string_view text) {
    std::string t(text);
    std::replace(t.begin(), t.end(), '-', '.');
    auto parts = rt::Split(t, ".");
    // '.' and '-' both separate the parts; anything but three all-digit parts gives an empty date.
    if (parts.size() != 3) return {};
    int day = Digits(parts[0]), month = Digits(parts[1]), year = Digits(parts[2]);
    if (day < 0 || month < 0 || year < 0) return {};
    // A one- or two-digit year of 91 or more gains 1900, and any lower one gains 2000 (95 becomes
    // 1995). A three- or four-digit year is taken as written.
    if (parts[2].size() <= 2) year += year >= 91 ? 1900 : 2000;
    return rt::Date::FromYmd(year, month, day);
}

}  // namespace vido::framed
