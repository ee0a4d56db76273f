#pragma once
// Text between the program and a fiscal printer's two character tables (Latin and
// Cyrillic), the tax-group letters, and the typed fields of a reply's data.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace vido::framed {

// One letter of the Serbian alphabet: its codes in code page 852 (Lj, Nj and Dž, which
// 852 lacks, take the placeholders 250..255), in the device's Cyrillic table (code page
// 1251) and in its Latin table (0: none, the letter stays two Latin letters).
struct DeviceLetter {
    unsigned char upper852, lower852, upperCyr, lowerCyr, upperLat, lowerLat;
};
using LetterMap = std::vector<DeviceLetter>;

// The 30 letters in Cyrillic alphabet order.
LetterMap DeviceLetters();
// Tax-group letters: entry n is the one-byte letter of tax group n (0..8), always Cyrillic.
std::vector<std::string> TaxLetters();
// The tax group of a letter, -1 for one the table does not hold.
int TaxGroup(const std::vector<std::string>& letters, std::string_view letter);

// Code-page tags. "CP_852" is the program's own text (UTF-8 inside; the tables are applied
// to its 852 bytes), "CP_FPR_LAT"/"CP_FPR_CYR" a device table, "CP_FPR" text read from the
// device in either table.
inline constexpr const char* kCp852 = "CP_852";
inline constexpr const char* kCpFprLat = "CP_FPR_LAT";
inline constexpr const char* kCpFprCyr = "CP_FPR_CYR";
inline constexpr const char* kCpFpr = "CP_FPR";

// Converts between the program's text and the device's bytes: "CP_852" to "CP_FPR_LAT" or
// "CP_FPR_CYR", and "CP_FPR" to "CP_852"; any other pair gives "". Case mode "A" upper
// case, "F" first letter upper and the rest lower, anything else unchanged; the case is
// changed on the program's side (before sending, after reading back).
std::string FormatTxt(const LetterMap& map, std::string_view text, std::string_view from,
                      std::string_view to, std::string_view caseMode = "");
// The case step of FormatTxt alone, for a family that changes the text between it and the
// tables.
std::string CaseStep(std::string_view text, std::string_view mode);

// The reply data's fields typed by letter: "C"/"T" text, "N" number, "D" date (day, month,
// year; two-digit years 1991..2090), "L" logical ("1", "T" or "P" true); another letter
// adds nothing. With the separator "," a leading logical written without its comma gets
// one (data is rewritten so), and fields beyond the last type join the last one. The
// result is as long as the reply has fields.
rt::Array Extract(std::string& data, std::string_view types, std::string_view separator = ",");

// A device date "dd-mm-yy" or "dd.mm.yyyy"; the empty date when it is none.
rt::Date DeviceDate(std::string_view text);

}  // namespace vido::framed
