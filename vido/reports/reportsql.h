#pragma once
// Data-set statements of a report: ":NAME" marks a parameter. A value parameter becomes a
// placeholder bound as a value, a list parameter ("'a','b'") a placeholder bound as a text
// array (write "= any(:DOKLISTA)"), an identifier parameter (a schema name) is written in
// as a quoted identifier. Nothing the caller gives is ever pasted into the SQL as code.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value.h"

namespace vido {

// Report parameters in the order they were set; names upper case.
class ReportParams {
public:
    void Set(const std::string& name, const rt::Value& value);  // replaces a value set before
    const rt::Value* Find(const std::string& name) const;
    const std::vector<std::pair<std::string, rt::Value>>& Items() const { return items_; }
    std::vector<std::pair<std::string, rt::Value>>& Items() { return items_; }

private:
    std::vector<std::pair<std::string, rt::Value>> items_;
};

struct BoundSql {
    std::string text;                                // with $1, $2 ...
    std::vector<std::optional<std::string>> values;  // nullopt is NULL
};

// Throws ReportError for a parameter that is not set or an empty identifier.
BoundSql BindReportSql(std::string_view sql, const ReportParams& params,
                       const std::map<std::string, std::string>& kinds);

// Text sent for a value: numbers plain, dates YYYY-MM-DD, logicals true/false; NIL and the
// empty date are NULL.
std::optional<std::string> ParamText(const rt::Value& value);
// "posl2026" -> "\"posl2026\"", inner double quotes doubled.
std::string QuoteIdentifier(std::string_view name);
// The items of a list of quoted texts joined by commas ("'a','it''s'"); an array value
// gives its items' texts.
std::vector<std::string> ListItems(const rt::Value& value);
// A text-array literal: {"a","b"} with backslashes and double quotes escaped.
std::string ArrayLiteral(const std::vector<std::string>& items);

}  // namespace vido
