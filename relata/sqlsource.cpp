/*
 * Turns statement values into SQL text and quotes text as SQL literals.
 */
#include "relata/sqlsource.h"

#include "runtime/text.h"

namespace relata {

std::string SqlOf(const rt::Value& sql, const TRelata* conn) {
    if (sql.IsText()) return sql.Text();
    if (auto src = sql.As<SqlSource>()) return src->SqlTextFor(conn);
    return {};
}

std::string SqlTextLiteral(const std::string& text) {
    std::string quoted = rt::StrTran(text, "'", "''");
    // Example: a\b becomes E'a\\b' and it's becomes 'it''s'.
    if (text.find('\\') == std::string::npos) return "'" + quoted + "'";
    return "E'" + rt::StrTran(quoted, "\\", "\\\\") + "'";
}

}  // namespace relata
