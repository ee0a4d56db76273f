/*
 * SqlText reads GODINA and gives the no-rows statement unless it is a four-digit text; a
 * blank-padded "0123" passes, while "23" or "20a3" does not.
 */
#include "vido/data/yearquery.h"

#include "runtime/text.h"

namespace vido {

bool YearQuery::IsYear(const std::string& text) {
    const std::string year = rt::AllTrim(text);
    if (year.size() != 4) return false;
    for (char c : year)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string YearQuery::SqlText() {
    const rt::Value year = GetNoIVar("GODINA");
    if (!year.IsText() || !IsYear(year.Text())) return noRows_;
    return Result();
}

}  // namespace vido
