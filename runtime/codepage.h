#pragma once
// OEM code page 852 (Central European DOS): the program's old single-byte character set,
// which the fiscal printers' character tables and the scrambled passwords are made in.
// Program text is UTF-8; it meets 852 only at those edges.

#include <string>
#include <string_view>

namespace rt {

// A character's code in 852; one it lacks counts as "?".
unsigned Cp852Code(char32_t c);
// Each character as its 852 byte; a character 852 has no code for becomes "?".
std::string Utf8ToCp852(std::string_view utf8);
// Each 852 byte as its character.
std::string Cp852ToUtf8(std::string_view cp852);

}  // namespace rt
