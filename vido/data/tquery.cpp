/*
 * Holds the template's parameters as a list of {NAME, value} arrays that always starts with
 * {"OID", 0}, and fills Query in Result with one left-to-right pass. Every write path (SetNoIVar,
 * SetData) upper-cases names. FindPair returns the first match, so a duplicate kept by SetData is
 * hidden from GetNoIVar and SetNoIVar but still takes part in Result's search. SqlTextFor points
 * runOn_ at a connection for one call, so "@" texts are escaped for that connection.
 */
#include "vido/data/tquery.h"

#include <vector>

#include "relata/globals.h"
#include "relata/pgdata.h"
#include "relata/trelata.h"
#include "runtime/text.h"

namespace vido {

namespace {

// A pair of the list: an array whose first element is a non-empty text (an empty name
// would match at every mark).
bool IsPair(const rt::Value& pair) {
    return pair.IsArray() && pair.Arr() && pair.Size() >= 1 && pair[1].IsText() &&
           !pair[1].Text().empty();
}

// Text for an "@" placeholder, written unquoted into the statement. standardStrings: the
// session reads backslashes in '...' as themselves.
std::string PlainText(const rt::Value& v, bool standardStrings) {
    if (v.IsText()) {
        if (v.Tag() == rt::TextTag::Sql) return v.Text();  // built by program code
        // Typed text only ever sits inside a literal the template quotes. Where a backslash
        // escapes (or the setting is not known) it is doubled too, or it would escape the
        // closing quote.
        std::string text = rt::StrTran(v.Text(), "'", "''");
        return standardStrings ? text : rt::StrTran(text, "\\", "\\\\");
    }
    // Containers have no plain text and vanish from the statement.
    if (v.IsArray() || v.IsObject() || v.IsBlock()) return {};
    if (v.IsNumber()) return relata::NumberText(v.Num());
    return v.ToText();
}

}  // namespace

// Runs from the constructor: an empty template, default flags, and a new list holding only {"OID",
// 0}.
void TQuery::Init() {
    Query.clear();
    Trimmed = false;
    ToSql = true;
    data_ = rt::Value::List({rt::Value::List({"OID", 0})});
}

// Exact comparison, so callers upper-case the name first; the first pair with that name wins.
rt::Value* TQuery::FindPair(const std::string& upperName) const {
    for (rt::Value& pair : *data_.Arr())
        if (IsPair(pair) && pair[1].Text() == upperName) return &pair;
    return nullptr;
}

void TQuery::Append(const rt::Value& pairs) {
    if (!pairs.IsArray() || !pairs.Arr()) return;
    // SetNoIVar pushes onto data_, so Append(GetData()) would otherwise grow the list it is
    // walking.
    rt::Array items = *pairs.Arr();  // may be our own list
    for (const rt::Value& pair : items)
        if (IsPair(pair)) SetNoIVar(pair[1].Text(), pair[2]);
}

void TQuery::SetData(const rt::Value& pairs) {
    // Built apart and assigned last, so pairs may be GetData() itself; {"a",1},{"A",2} gives two
    // "A" pairs, and GetNoIVar("a") returns 1.
    rt::Value fresh = rt::Value::List({rt::Value::List({"OID", 0})});
    if (pairs.IsArray() && pairs.Arr())
        for (const rt::Value& pair : *pairs.Arr())
            if (IsPair(pair)) fresh.Push(rt::Value::List({rt::Upper(pair[1].Text()), pair[2]}));
    data_ = fresh;
}

rt::Value TQuery::GetNoIVar(std::string_view name) {
    std::string upper = rt::Upper(name);
    // This shadows a stored parameter named RESULT for reads, but that parameter still fills
    // "@RESULT" and "$RESULT" marks.
    if (upper == "RESULT") return rt::Value(Result());
    const rt::Value* pair = FindPair(upper);
    return pair ? (*pair)[2] : rt::Value();
}

void TQuery::SetNoIVar(std::string_view name, const rt::Value& value) {
    std::string upper = rt::Upper(name);
    if (upper.empty()) return;
    if (rt::Value* pair = FindPair(upper)) {
        if (!pair->Set(2, value)) pair->Push(value);  // a one-element pair gets its value
    } else data_.Push(rt::Value::List({upper, value}));
}

long long TQuery::GetOid() const {
    const rt::Value* pair = FindPair("OID");
    rt::Value v = pair ? (*pair)[2] : rt::Value();
    // A non-number OID, such as the text "5", reads as 0.
    return v.IsNumber() ? v.Int() : 0;
}

std::string TQuery::ConvertData(const rt::Value& value) const {
    switch (value.Kind()) {
        case 'U': return "null";
        case 'C': {
            std::string text = value.Text();
            // Pre-escaped bytea counts only when PGENCODE made it, never for typed text.
            if (value.Tag() == rt::TextTag::Blob) {
                if (text.starts_with(relata::kBlobData)) text.erase(0, relata::kBlobData.size());
                if (Trimmed) text = rt::AllTrim(text);
                return ToSql ? "'" + text + "'" : text;
            }
            if (Trimmed) text = rt::AllTrim(text);
            return ToSql ? relata::SqlTextLiteral(text) : text;
        }
        case 'N': return relata::NumberLiteral(value.Num());
        case 'D': {
            rt::Date d = value.AsDate();
            // An empty date becomes null; with ToSql false a date is given as ToString, not ISO.
            if (d.IsEmpty()) return "null";
            return ToSql ? "'" + d.ToIso() + "'" : d.ToString();
        }
        case 'L': return value.Bool() ? "true" : "false";
        // Elements are converted recursively with the same flags, so a nested text is quoted like
        // a top-level one.
        case 'A': {
            std::string out = "array[";
            bool first = true;
            if (!value.Arr()) return out + "]";
            for (const rt::Value& item : *value.Arr()) {
                if (!first) out += ',';
                first = false;
                out += ConvertData(item);
            }
            return out + "]";
        }
        // Other kinds, such as objects and blocks, give empty text.
        default: return {};
    }
}

std::string TQuery::SqlTextFor(const relata::TRelata* conn) {
    // The destructor puts runOn_ back even when SqlText throws, so a later Result uses the default
    // connection again.
    struct Restore {
        const relata::TRelata*& at;
        const relata::TRelata* was;
        ~Restore() { at = was; }
    } restore{runOn_, runOn_};
    runOn_ = conn;
    return SqlText();  // a subclass may choose another statement
}

std::string TQuery::Result() const {
    const relata::TRelata* conn = runOn_ ? runOn_ : oPg.get();
    // With no connection standardStrings is false, so backslashes in "@" texts are doubled.
    const bool standardStrings = conn && conn->StandardStrings();
    struct Param {
        std::string name;
        rt::Value value;
    };
    std::vector<Param> params;
    for (const rt::Value& pair : *data_.Arr())
        if (IsPair(pair)) params.push_back({pair[1].Text(), pair[2]});

    std::string oidCondition;
    // Only the first OID pair counts; for OID 12 the condition is "and oid=" followed by
    // NumberLiteral(12).
    for (const Param& p : params)
        if (p.name == "OID") {
            if (p.value.IsNumber() && p.value.Double() > 0)
                oidCondition = "and oid=" + relata::NumberLiteral(p.value.Num());
            break;
        }

    const std::string& q = Query;
    std::string out;
    out.reserve(q.size() + 64);
    std::size_t i = 0;
    while (i < q.size()) {
        char c = q[i];
        // The match is case-sensitive, so "#oid" is copied as written.
        if (c == '#' && q.compare(i, 4, "#OID") == 0) {
            out += oidCondition;
            i += 4;
            continue;
        }
        // With NAME and NAMEX both set, "$NAMEX$" takes NAMEX. A mark that no name follows is
        // copied as is. Ties in length go to the earlier pair.
        if (c == '@' || c == '$') {
            const Param* best = nullptr;
            for (const Param& p : params)
                if ((!best || p.name.size() > best->name.size()) &&
                    q.compare(i + 1, p.name.size(), p.name) == 0)
                    best = &p;
            if (best) {
                out +=
                    c == '@' ? PlainText(best->value, standardStrings) : ConvertData(best->value);
                i += 1 + best->name.size();
                // "@A@B" gives A's text followed by "B": the second "@" is consumed as A's closing
                // mark and does not start a new placeholder.
                if (i < q.size() && q[i] == c) ++i;  // the closing mark
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace vido
