#pragma once
// Single-row writes addressed by the row id column "oid". Only tables in the connection's
// table list (or names qualified with a schema) may be written; a null connection means
// oPg. Values become literals through PGDATA.

#include <memory>
#include <string>

#include "runtime/value.h"

namespace relata {

class TRelata;

// Inserts one row: fields are the column names, values one per name (extra values are
// ignored). Returns the new row's oid, 0 when nothing was inserted; the connection's
// LastFailure() then tells why: Refused (table not in the list, nothing sent), Server (the
// server's SQLSTATE, a unique-key clash is 23505), Connection (no answer) or NoRow.
long long PGAPPEND(const std::shared_ptr<TRelata>& conn, const std::string& table,
                   const rt::Value& fields, const rt::Value& values);
// Changes the row with that oid: true when the statement ran without error (also when no
// row had the oid).
bool PGUPDATE(const std::shared_ptr<TRelata>& conn, const std::string& table, const rt::Value& oid,
              const rt::Value& fields, const rt::Value& values);
// Deletes the row with that oid: true when the statement ran without error.
bool PGDELETE(const std::shared_ptr<TRelata>& conn, const std::string& table, const rt::Value& oid);

}  // namespace relata
