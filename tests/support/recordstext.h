#pragma once
// The program's records (SysApp, SysPos, SysUsr) and other values as text fit for an
// environment variable, so a program started in a process of its own takes over the
// settings the test gave its own: texts, numbers with their decimals, dates, logicals, NIL
// and arrays of them. Objects and code blocks do not travel; the child keeps its own.

#include <string>
#include <string_view>

#include "runtime/value.h"

namespace vt {

std::string ValueText(const rt::Value& value);
// NIL for text that is not a value.
rt::Value TextValue(std::string_view text);

// SysApp's, SysPos's and SysUsr's pairs.
std::string RecordsText();
// Each pair of the text set in its record, replacing what the record holds under the name.
void TakeRecords(std::string_view text);

}  // namespace vt
