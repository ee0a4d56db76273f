#pragma once
// How the program prepares a connection to one of its databases: the session settings,
// the year schema and the tables the data sets may write to.

#include <memory>
#include <string>

namespace relata {
class TRelata;
}

namespace vido {

// "posl" + SysApp:Godina: the schema of the working year's sales tables.
std::string YearSchema();
// "set search_path to public, root, funkcije, posl<year>;"
std::string YearSearchPath();

// A statement that sets up the session (search path, date style), with the library's
// error box on failure. One place, so a reconnect can replay what was set here.
bool SessionStatement(const std::shared_ptr<relata::TRelata>& conn, const std::string& sql);

// The tables of public, root and the year schema into the connection's table list, and
// out again in reverse order.
void AddSchemas(const std::shared_ptr<relata::TRelata>& conn);
void RemoveSchemas(const std::shared_ptr<relata::TRelata>& conn);

}  // namespace vido
