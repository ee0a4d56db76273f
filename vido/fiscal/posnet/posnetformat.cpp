#include "vido/fiscal/posnet/posnetformat.h"

#include <cmath>
#include <utility>

#include "runtime/text.h"
#include "vido/shell/numhelpers.h"

namespace vido::posnet {

namespace {

std::string Whole(double value) { return std::to_string(std::llround(value)); }

}  // namespace

framed::LetterMap DeviceLetters() {
    return {
        {65, 97, 192, 224, 65, 97},    // A
        {66, 98, 193, 225, 66, 98},    // B
        {86, 118, 194, 226, 86, 118},  // V
        {71, 103, 195, 227, 71, 103},  // G
        {68, 100, 196, 228, 68, 100},  // D
        {209, 208, 128, 144, 0, 0},    // Đ
        {69, 101, 197, 229, 69, 101},  // E
        {166, 167, 198, 230, 0, 0},    // Ž
        {90, 122, 199, 231, 90, 122},  // Z
        {73, 105, 200, 232, 73, 105},  // I
        {74, 106, 163, 188, 74, 106},  // J
        {75, 107, 202, 234, 75, 107},  // K
        {76, 108, 203, 235, 76, 108},  // L
        {250, 253, 138, 154, 0, 0},    // Lj
        {77, 109, 204, 236, 77, 109},  // M
        {78, 110, 205, 237, 78, 110},  // N
        {251, 254, 140, 156, 0, 0},    // Nj
        {79, 111, 206, 238, 79, 111},  // O
        {80, 112, 207, 239, 80, 112},  // P
        {82, 114, 208, 240, 82, 114},  // R
        {83, 115, 209, 241, 83, 115},  // S
        {84, 116, 210, 242, 84, 116},  // T
        {143, 134, 142, 158, 0, 0},    // Ć
        {85, 117, 211, 243, 85, 117},  // U
        {70, 102, 212, 244, 70, 102},  // F
        {72, 104, 213, 245, 72, 104},  // H
        {67, 99, 214, 246, 67, 99},    // C
        {172, 159, 215, 247, 0, 0},    // Č
        {252, 255, 143, 159, 0, 0},    // Dž
        {230, 231, 216, 248, 0, 0},    // Š
    };
}

std::string FormatTxt(const framed::LetterMap& map, std::string_view text, std::string_view from,
                      std::string_view to, std::string_view caseMode) {
    if (from != framed::kCp852 || to != framed::kCpFprLat)
        return framed::FormatTxt(map, text, from, to, caseMode);
    static const std::pair<const char*, const char*> kPlain[] = {
        {"Đ", "Dj"}, {"đ", "dj"}, {"Ž", "Z"}, {"ž", "z"}, {"Ć", "C"},
        {"ć", "c"},  {"Č", "C"},  {"č", "c"}, {"Š", "S"}, {"š", "s"},
    };
    std::string s = framed::CaseStep(text, caseMode);
    for (const auto& [letter, plain] : kPlain) s = rt::StrTran(s, letter, plain);
    return framed::FormatTxt(map, s, from, to, "");
}

std::string ToPriceFormat(double amount) { return Whole(amount * 100); }
std::string ToPriceFormat(rt::Money amount) { return std::to_string(amount.Para()); }
std::string ToQuantFormat(double quantity) { return Whole(quantity * 1000); }
std::string ToByteFormat(double number) { return Whole(number); }

std::string DecToHex(double number) {
    std::string digits = DECTOHEX(std::fabs(std::trunc(number)));
    std::size_t width = digits.size() <= 2 ? 2 : digits.size() <= 4 ? 4 : 8;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

int UnitCode(std::string_view unit) {
    static const char* const kUnits[] = {"g", "kg", "t", "l", "m", "m2", "m3"};
    const std::string key = rt::Lower(rt::AllTrim(unit));
    for (int i = 0; i < 7; ++i)
        if (key == kUnits[i]) return i + 1;
    return 0;
}

std::string UnitText(long long code) {
    static const char* const kTexts[] = {"KOM", "G  ", "KG ", "T  ", "L  ", "M  ", "M2 ", "M3 "};
    return code >= 0 && code <= 7 ? kTexts[code] : "KOM";
}

}  // namespace vido::posnet
