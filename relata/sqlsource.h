#pragma once
// What the library accepts wherever it takes SQL text: a plain text value, or an object
// that gives its statement text (the program's SQL template). A writable data set also sets
// the template's row id to read one written row back, and resets it to 0.

#include <string>

#include "runtime/object.h"

namespace relata {

class TRelata;

class SqlSource : public rt::Object {
public:
    // The statement text with every placeholder filled (the template's Result).
    virtual std::string SqlText() = 0;
    // The same for the connection that runs it (null: the default connection), whose
    // quoting rules a template follows where it writes a text inside a literal of its own.
    virtual std::string SqlTextFor(const TRelata* /*conn*/) { return SqlText(); }
    // Row id for the "#OID" placeholder; 0 means none.
    virtual void SetOid(long long oid) = 0;
    virtual long long GetOid() const = 0;
};

// The statement text of a value: a text as is, a SqlSource's SqlTextFor(conn), ""
// otherwise.
std::string SqlOf(const rt::Value& sql, const TRelata* conn = nullptr);

// A text as an SQL literal that reads back exactly whatever standard_conforming_strings
// says: quotes doubled; a text with a backslash becomes E'...' with backslashes doubled.
std::string SqlTextLiteral(const std::string& text);

}  // namespace relata
