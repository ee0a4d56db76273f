#pragma once
// OEM code page 852 (Central European DOS), the code page the fiscal printers' character
// tables are written against. Program text is UTF-8; it meets 852 only at the device.

#include <string>
#include <string_view>

namespace vido::framed {

// Each character as its 852 byte; a character 852 has no code for becomes "?".
std::string Utf8ToCp852(std::string_view utf8);
// Each 852 byte as its character.
std::string Cp852ToUtf8(std::string_view cp852);

}  // namespace vido::framed
