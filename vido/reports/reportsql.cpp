/*
 * Turns a report's data-set statement into parameterised SQL in one pass: BindReportSql copies
 * quoted runs, comments and "::" casts unchanged, and replaces each ":NAME" with either a quoted
 * identifier or a "$n" placeholder whose text goes into BoundSql::values. ReportParams keeps names
 * upper case, and the binder upper-cases each name it reads before Find, so parameter names match
 * whatever their case in the SQL. ParamText, ListItems and ArrayLiteral build the texts sent for
 * value and list parameters.
 */
#include "vido/reports/reportsql.h"

#include <cctype>

#include "runtime/number.h"
#include "runtime/text.h"
#include "vido/reports/reportengine.h"

namespace vido {

namespace {

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Copies a quoted run ('...' or "...", doubled quotes inside) and returns the index after it.
std::size_t CopyQuoted(std::string_view sql, std::size_t i, std::string& out) {
    // Doubled quotes stay inside the run; a quote never closed runs to the end. Example: "'it''s'
    // x" from 0 skips the pair at 3 and returns 8, just after the closing quote.
    const char q = sql[i];
    std::size_t j = i + 1;
    while (j < sql.size()) {
        if (sql[j] == q) {
            if (j + 1 < sql.size() && sql[j + 1] == q) {
                j += 2;
                continue;
            }
            ++j;
            break;
        }
        ++j;
    }
    out.append(sql.substr(i, j - i));
    return j;
}

std::size_t CopyComment(std::string_view sql, std::size_t i, std::string& out) {
    std::size_t end = sql[i] == '-' ? sql.find('\n', i) : sql.find("*/", i + 2);
    if (end == std::string_view::npos) end = sql.size();
    else end += sql[i] == '-' ? 1 : 2;
    out.append(sql.substr(i, end - i));
    return end;
}

}  // namespace

// The name is stored upper case, so setting "dok" and then "DOK" keeps one entry with the later
// value.
void ReportParams::Set(const std::string& name, const rt::Value& value) {
    std::string upper = rt::Upper(name);
    for (auto& item : items_)
        if (item.first == upper) {
            item.second = value;
            return;
        }
    items_.emplace_back(upper, value);
}

// The name is compared as given, so callers pass it upper case, as the binder does.
const rt::Value* ReportParams::Find(const std::string& name) const {
    for (const auto& item : items_)
        if (item.first == name) return &item.second;
    return nullptr;
}

std::optional<std::string> ParamText(const rt::Value& value) {
    if (value.IsNil()) return std::nullopt;
    if (value.IsText()) return value.Text();
    if (value.IsNumber()) return rt::NTRIM(value.Num());
    if (value.IsLogical()) return std::string(value.Bool() ? "true" : "false");
    if (value.IsDate()) {
        // The empty date is sent as NULL, not as a text.
        if (value.AsDate().IsEmpty()) return std::nullopt;
        return value.AsDate().ToIso();
    }
    return value.ToText();
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> ListItems(const rt::Value& value) {
    std::vector<std::string> items;
    if (value.IsArray()) {
        for (const auto& v : *value.Arr()) items.push_back(ParamText(v).value_or(""));
        return items;
    }
    // A value that is neither an array nor a text gives no items.
    std::string_view s = value.IsText() ? std::string_view(value.Text()) : std::string_view();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        std::string item;
        // A quoted item keeps its spaces and commas and undoubles quotes; a plain item runs to the
        // next comma and is trimmed. Example: "'a', 'it''s' ,b " gives a, it's, b.
        if (s[i] == '\'') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        item += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        } else {
            while (i < s.size() && s[i] != ',') item += s[i++];
            item = rt::AllTrim(item);
        }
        items.push_back(item);
    }
    return items;
}

std::string ArrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            // Only backslash and double quote are escaped, as the array-literal syntax requires.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

BoundSql BindReportSql(std::string_view sql, const ReportParams& params,
                       const std::map<std::string, std::string>& kinds) {
    BoundSql bound;
    // A parameter used more than once reuses its first number, and its value is sent once: ":D or
    // :d" becomes "$1 or $1".
    std::map<std::string, std::size_t> placed;  // parameter -> its $n
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            i = CopyQuoted(sql, i, bound.text);
        } else if ((c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') ||
                   (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*')) {
            i = CopyComment(sql, i, bound.text);
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            bound.text += "::";
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && NameStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && NameChar(sql[j])) ++j;
            std::string name = rt::Upper(sql.substr(i + 1, j - i - 1));
            i = j;
            const rt::Value* value = params.Find(name);
            if (!value) throw ReportError("Parametar " + name + " nije zadat.");
            auto kind = kinds.find(name);
            // kinds is looked up by the upper-case name; a parameter not in it is bound as a plain
            // value.
            std::string k = kind == kinds.end() ? "value" : kind->second;
            if (k == "identifier") {
                std::string id = rt::AllTrim(ParamText(*value).value_or(""));
                if (id.empty()) throw ReportError("Parametar " + name + " je prazan.");
                bound.text += QuoteIdentifier(id);
                // An identifier gets no placeholder and no entry in values, so it does not move
                // the numbering of later parameters.
                continue;
            }
            auto at = placed.find(name);
            if (at == placed.end()) {
                bound.values.push_back(k == "list" ? ArrayLiteral(ListItems(*value))
                                                   : ParamText(*value));
                // Numbers start at 1: after the push, values.size() is the new value's position.
                at = placed.emplace(name, bound.values.size()).first;
            }
            bound.text += "$" + std::to_string(at->second);
            // The cast goes after every occurrence, including a reused number.
            if (k == "list") bound.text += "::text[]";
        } else {
            // Any other character, including a ':' not followed by a name, is copied as it is.
            bound.text += c;
            ++i;
        }
    }
    return bound;
}

}  // namespace vido
