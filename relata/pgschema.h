#pragma once
// The connection's list of tables the statement builders may write ({schema, table}
// entries in its Tables member), and creation of schemas. A null connection means oPg.

#include <memory>
#include <string>

#include "runtime/value.h"

namespace relata {

class TRelata;

// Appends {schema, table} for every table of the schema, sorted by name: true when it has
// at least one table. Adding a schema twice lists its tables twice.
bool PGSCHEMAADD(const std::shared_ptr<TRelata>& conn, const std::string& schema);
// Drops every entry whose schema name begins with the given text ("" drops all); the list
// stays the same array. Always true with a connection.
bool PGSCHEMAREMOVE(const std::shared_ptr<TRelata>& conn, const std::string& schema);
// Creates the schema unless it exists: true when it exists or was created. Only a plain
// identifier is accepted, folded to lower case.
bool PGSCHEMA(const std::shared_ptr<TRelata>& conn, const rt::Value& schema);

}  // namespace relata
