/*
 * Turns runtime values into SQL literal text. PGDATA dispatches on the value's kind letter and
 * recurses into arrays. It uses NumberLiteral for numbers and TextLiteral for texts, whose quoting
 * depends on the connection's StandardStrings setting. PGENCODE produces tagged bytea text that
 * PGDATA later writes without escaping. PGDECODE and PGHEXTODEC read hexadecimal back, two digits
 * per byte.
 */
#include "relata/pgdata.h"

#include <cmath>

#include "relata/globals.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "runtime/number.h"

namespace relata {

std::string NumberText(const rt::Number& n) {
    const double v = n.value();
    // NaN and the infinities have no plain SQL number form, so they get PostgreSQL's spelled
    // names.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return rt::NTRIM(n);
}

std::string NumberLiteral(const rt::Number& n) {
    if (std::isfinite(n.value())) return rt::NTRIM(n);
    // A negative infinity, for example, gives '-Infinity'::numeric.
    return "'" + NumberText(n) + "'::numeric";
}

std::string TextLiteral(const std::string& text, const TRelata* conn) {
    // conn may be null: the single-argument PGDATA passes oPg.get().
    if (conn && conn->StandardStrings()) return rt::QUOTELITERAL(text);
    return SqlTextLiteral(text);
}

std::string PGDATA(const rt::Value& value) { return PGDATA(value, oPg.get()); }

std::string PGDATA(const rt::Value& value, const TRelata* conn) {
    switch (value.Kind()) {
        case 'U': return "NULL";
        case 'C': {
            const std::string& text = value.Text();
            // The marker is trusted only on PGENCODE's own values: an ordinary text that
            // happens to begin with it is still escaped.
            if (value.Tag() == rt::TextTag::Blob && text.starts_with(kBlobData))
                return "'" + text.substr(kBlobData.size()) + "'";
            return TextLiteral(text, conn);
        }
        case 'N': return NumberLiteral(value.Num());
        case 'D': {
            rt::Date d = value.AsDate();
            // An empty date is written as NULL rather than as a quoted empty text.
            return d.IsEmpty() ? "NULL" : "'" + d.ToIso() + "'";
        }
        case 'L': return value.Bool() ? "true" : "false";
        case 'A': {
            std::string out = "array[";
            // A missing array gives "array[]".
            if (const auto& items = value.Arr()) {
                bool first = true;
                for (const rt::Value& item : *items) {
                    if (!first) out += ',';
                    first = false;
                    out += PGDATA(item, conn);
                }
            }
            return out + "]";
        }
        default: return {};
    }
}

rt::Value PGENCODE(const std::shared_ptr<TRelata>& conn, const std::string& data) {
    const auto& c = conn ? conn : oPg;
    std::string escaped;  // no bytes: the marker alone, an empty bytea
    // With no connection at all the result is the marker alone, as for empty data.
    if (c && !data.empty()) escaped = c->EscapeBytea(data);
    return rt::Value::Tagged(std::string(kBlobData) + escaped, rt::TextTag::Blob);
}

std::string PGDECODE(const std::shared_ptr<TRelata>& /*conn*/, const std::string& hex) {
    std::string out;
    out.reserve(hex.size() / 2 + 1);
    // With an odd length the last pair has one digit and is read as that digit: "414" gives 'A'
    // and then byte 4.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(static_cast<unsigned char>(PGHEXTODEC(hex.substr(i, 2))));
    return out;
}

double PGHEXTODEC(const std::string& hex) {
    double result = 0;
    for (char ch : hex) {
        int digit = 0;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        // For "4a": 0*16+4 = 4, then 4*16+10 = 74.
        result = result * 16 + digit;
    }
    return result;
}

}  // namespace relata
