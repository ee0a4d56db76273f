#pragma once
// Values written into SQL text as literals, and the hexadecimal helpers the program uses
// for names the database delivers hex-encoded.

#include <memory>
#include <string>

#include "runtime/value.h"

namespace relata {

class TRelata;

// Marks bytea text already escaped by the client library (see PGENCODE).
inline constexpr std::string_view kBlobData = "*BLOB_DATA*";

// The SQL literal of a value: NULL for NIL and the empty date, texts quoted so they read
// back exactly, numbers as NTRIM, dates 'YYYY-MM-DD', true/false, array[...]; "" for
// objects and blocks. Only a PGENCODE value is written unescaped.
// The literals are written for oPg; the statement builders pass their own connection.
std::string PGDATA(const rt::Value& value);
std::string PGDATA(const rt::Value& value, const TRelata* conn);

// A number as SQL: NTRIM's text, or for a value that is no number PostgreSQL's 'NaN',
// 'Infinity' and '-Infinity' as numeric, which numeric and float columns take and integer
// columns refuse with an error (never a plausible 0 in its place).
std::string NumberLiteral(const rt::Number& n);
// The same without quotes, for texts placed into a statement as they are.
std::string NumberText(const rt::Number& n);

// A text as a literal that reads back exactly on that connection: '...' with quotes
// doubled where backslashes stand for themselves (standard_conforming_strings on), else,
// and without a connection, E'...' with backslashes doubled too when it holds one.
std::string TextLiteral(const std::string& text, const TRelata* conn);

// Bytes escaped for a bytea column by the connection's rules (null: oPg), marked with
// "*BLOB_DATA*" and tagged so PGDATA and the SQL template write them as they are.
rt::Value PGENCODE(const std::shared_ptr<TRelata>& conn, const std::string& data);

// Two hexadecimal digits per character ("4a4B" -> "JK"); conn is not used.
std::string PGDECODE(const std::shared_ptr<TRelata>& conn, const std::string& hex);

// Hexadecimal digits as a number, leftmost weighing most; anything but 0-9, a-f, A-F
// counts as 0.
double PGHEXTODEC(const std::string& hex);

}  // namespace relata
