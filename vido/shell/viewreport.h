#pragma once
// Prints one of the program's documents from its definition in table izvestaji: the
// report engine fills it with the firm, the year schema, the user and the caller's pairs
// and shows it in its preview. Failures are shown here; the caller learns nothing.

#include <string>

#include "runtime/value.h"

namespace vido {

// aParams: an array of {name, value} pairs (a date goes as YYYY-MM-DD). lShowParams: the
// engine's parameter form before the report runs.
void VIEWREPORT(const std::string& cSifra, const std::string& cTip = "",
                const rt::Value& aParams = {}, bool lShowParams = false);

// The statement that reads the definition.
constexpr const char* kViewReportQuery =
    "select * from izvestaji\twhere sifra=$SIFRA and tip=$TIP;\r\n";

}  // namespace vido
