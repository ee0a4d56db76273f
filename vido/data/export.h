#pragma once
// Export text of values (a row for the clipboard, a single field) and the clipboard itself.

#include <string>
#include <string_view>

#include "runtime/value.h"

namespace vido {

// One value as an export field: text without its " and ' characters, between double
// quotes (trailing blanks kept); number in its plain form; logical "true"/"false" and
// date yyyy-mm-dd between double quotes; anything else NIL.
std::string EXPORTDATATYPE(const rt::Value& value);

// An array: its fields joined by Tabs and ended by CR LF, the Tabs turned into ";" when
// the kind is exactly "F". A single value: its field alone, without a line end (the text
// is Unicode inside the program, so it needs no code-page conversion here).
std::string EXPORTDATA(const rt::Value& data = rt::Value(""), std::string_view kind = "C");

// Replaces the clipboard's content with the text. Does nothing without a GUI application.
void CLIPBOARDPUT(const std::string& text);

}  // namespace vido
