#pragma once
// Whole operations on one large object, each in a transaction of its own ("BEGIN
// TRANSACTION;" ... "COMMIT TRANSACTION;", the commit sent whatever happened in between).
// A null connection means oPg. lPgReady is true when each returns. A change counts only
// when both statements of its frame succeeded: a failed commit stored nothing.

#include <memory>
#include <string>

#include "relata/pqlib.h"

namespace relata {

class TRelata;

// The oid of a new, empty object; 0 when none was created.
PgOid PGBLOBNEW(const std::shared_ptr<TRelata>& conn);
// Removes the object and creates it again, empty, under the same oid (two transactions).
bool PGBLOBEMPTY(const std::shared_ptr<TRelata>& conn, PgOid oid);
// True when the object was removed.
bool PGBLOBDELETE(const std::shared_ptr<TRelata>& conn, PgOid oid);
// Writes data from the object's first byte (later old bytes stay): true when opened and
// every byte was written.
bool PGBLOBWRITE(const std::shared_ptr<TRelata>& conn, PgOid oid, const std::string& data);
// The object's whole content; "" when it could not be opened or is empty.
std::string PGBLOBREAD(const std::shared_ptr<TRelata>& conn, PgOid oid);

}  // namespace relata
