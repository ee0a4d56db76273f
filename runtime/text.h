#pragma once
// Character-aware text helpers. Text is UTF-8 inside the program; every position, length
// and width here counts characters (code points), never bytes. Positions are 1-based.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Code points of a UTF-8 text; an invalid byte reads as itself (Latin-1) so nothing is lost.
std::u32string Decode(std::string_view utf8);
std::string Encode(std::u32string_view cps);
std::string Encode(char32_t cp);
bool IsValidUtf8(std::string_view s);

std::size_t Len(std::string_view s);
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
// start is 1-based; a start below 1 counts from 1, count < 0 means to the end.
std::string SubStr(std::string_view s, long start, long count = -1);
std::string PadR(std::string_view s, long width, char32_t fill = U' ');
std::string PadL(std::string_view s, long width, char32_t fill = U' ');
std::string PadC(std::string_view s, long width, char32_t fill = U' ');
std::string Space(long n);
std::string Replicate(std::string_view s, long n);

std::string AllTrim(std::string_view s);
std::string RTrim(std::string_view s);  // also the runtime's Trim()
std::string LTrim(std::string_view s);

// Serbian letters (č ć š ž đ, also Latin-1, Latin Extended-A and Cyrillic) fold both ways.
char32_t UpperChar(char32_t c);
char32_t LowerChar(char32_t c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
bool IsAlphaChar(char32_t c);
bool IsDigitChar(char32_t c);

// 1-based character position of needle in s, 0 when absent.
std::size_t At(std::string_view needle, std::string_view s);
std::string StrTran(std::string_view s, std::string_view from, std::string_view to);
// Case-insensitive comparison (Serbian-aware).
bool EqualsNoCase(std::string_view a, std::string_view b);

// Splits on a separator; "a;;b" -> {"a","","b"}.
std::vector<std::string> Split(std::string_view s, std::string_view sep);

}  // namespace rt
