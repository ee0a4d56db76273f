/*
 * Turns values into the texts the PosNet printers take. Amounts and quantities become the decimal
 * digits of their scaled, rounded values, and the checksum becomes padded hex digits. Units become
 * device codes and back. Names go into the device's letters; in the Latin direction the national
 * letters are spelled out as plain letters before the shared framed converter runs. Quantities
 * above ten are split into whole units and thousandths.
 */
#include "vido/fiscal/posnet/posnetformat.h"

#include <cmath>
#include <utility>

#include "runtime/text.h"
#include "vido/shell/numhelpers.h"

namespace vido::posnet {

namespace {

// llround rounds halves away from zero, so -2.5 gives -3, and to_string writes the leading "-".
std::string Whole(double value) { return std::to_string(std::llround(value)); }

}  // namespace

framed::LetterMap DeviceLetters() {
    // The framed printers' letters, without a Latin code for the national letters.
    framed::LetterMap map = framed::DeviceLetters();
    for (framed::DeviceLetter& letter : map)
        if (letter.upperLat != letter.upper852) letter.upperLat = letter.lowerLat = 0;
    return map;
}

std::string FormatTxt(const framed::LetterMap& map, std::string_view text, std::string_view from,
                      std::string_view to, std::string_view caseMode) {
    // Only the 852-to-Latin direction needs the plain spelling; every other direction goes
    // straight to the shared converter.
    if (from != framed::kCp852 || to != framed::kCpFprLat)
        return framed::FormatTxt(map, text, from, to, caseMode);
    static const std::pair<const char*, const char*> kPlain[] = {
        {"Đ", "Dj"}, {"đ", "dj"}, {"Ž", "Z"}, {"ž", "z"}, {"Ć", "C"},
        {"ć", "c"},  {"Č", "C"},  {"č", "c"}, {"Š", "S"}, {"š", "s"},
    };
    // The case step runs once, here, and the shared converter then gets an empty case mode, so
    // "Dj" keeps the case it is written with.
    std::string s = framed::CaseStep(text, caseMode);
    for (const auto& [letter, plain] : kPlain) s = rt::StrTran(s, letter, plain);
    return framed::FormatTxt(map, s, from, to, "");
}

std::string ToPriceFormat(double amount) { return Whole(amount * 100); }
std::string ToPriceFormat(rt::Money amount) { return std::to_string(amount.Para()); }
std::string ToQuantFormat(double quantity) { return Whole(quantity * 1000); }
std::string ToByteFormat(double number) { return Whole(number); }

std::vector<double> SplitQuantity(double quantity) {
    const long long thousandths = std::llround(quantity * 1000);
    // Example: 12.5 gives 12500 thousandths, so {12, 0.5}; 12 gives {12}; 10 and 9.75 stay as they
    // are.
    if (thousandths <= 10000) return {quantity};
    const long long part = thousandths % 1000;
    if (part == 0) return {double(thousandths / 1000)};
    return {double(thousandths / 1000), double(part) / 1000};
}

std::string DecToHex(double number) {
    std::string digits = DECTOHEX(std::fabs(std::trunc(number)));
    // Example: 255 gives "FF"; 256 gives "100", padded to "0100"; 70000 gives "11170", padded to
    // "00011170".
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
    // Codes outside 0 to 7 fall back to "KOM" as 0 does, so an unknown unit prints as "KOM".
    return code >= 0 && code <= 7 ? kTexts[code] : "KOM";
}

}  // namespace vido::posnet
