#include "relata/sqlsource.h"

#include "runtime/text.h"

namespace relata {

std::string SqlOf(const rt::Value& sql) {
    if (sql.IsText()) return sql.Text();
    if (auto src = sql.As<SqlSource>()) return src->SqlText();
    return {};
}

std::string SqlTextLiteral(const std::string& text) {
    std::string quoted = rt::StrTran(text, "'", "''");
    if (text.find('\\') == std::string::npos) return "'" + quoted + "'";
    return "E'" + rt::StrTran(quoted, "\\", "\\\\") + "'";
}

}  // namespace relata
