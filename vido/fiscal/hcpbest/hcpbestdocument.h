#pragma once
// The command documents sent to the local XML service, byte for byte, and the clock read
// back from its state reply. Pure functions.

#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"

namespace vido::hcpbest {

// The declaration line every document starts with.
inline constexpr const char* kDeclaration =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>";

// The declaration, the root's opening tag, the data lines and the closing tag, each line
// followed by CR LF.
std::string Document(const std::string& root, const std::vector<std::string>& dataLines);
// A KOMANDE document with one DATA element naming the command.
std::string CommandDocument(const std::string& command);
// The state query (107 bytes).
std::string StateQuery();

// The date and time of a VREME value "YYYY-MM-DD HH:MM:SS" (any one separator): the
// first ten characters without "-" read as YYYYMMDD, and the eight from the twelfth.
// {empty date, ""} when the date does not read.
std::pair<rt::Date, std::string> ClockOf(const std::string& value);

}  // namespace vido::hcpbest
