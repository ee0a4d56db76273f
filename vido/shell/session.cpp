/*
 * Prepares connections: the working-year schema name from SysApp:Godina, the search path built on
 * it, and the schemas added to and removed from the table list.
 */
#include "vido/shell/session.h"

#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "vido/data/sysrecords.h"

namespace vido {

std::string YearSchema() { return "posl" + SysApp->Get("Godina").Text(); }

std::string YearSearchPath() {
    return "set search_path to public, root, funkcije, " + YearSchema() + ";";
}

bool SessionStatement(const std::shared_ptr<relata::TRelata>& conn, const std::string& sql) {
    return relata::PGSESSION(conn, sql);
}

void AddSchemas(const std::shared_ptr<relata::TRelata>& conn) {
    relata::PGSCHEMAADD(conn, "public");
    relata::PGSCHEMAADD(conn, "root");
    // The year schema is read from SysApp on each call, so RemoveSchemas removes whichever schema
    // is current then.
    relata::PGSCHEMAADD(conn, YearSchema());
}

// Reverse order of AddSchemas.
void RemoveSchemas(const std::shared_ptr<relata::TRelata>& conn) {
    relata::PGSCHEMAREMOVE(conn, YearSchema());
    relata::PGSCHEMAREMOVE(conn, "root");
    relata::PGSCHEMAREMOVE(conn, "public");
}

}  // namespace vido
