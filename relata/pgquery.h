#pragma once
// The query functions the program and the rest of the library run SQL with. A null
// connection means the program's default connection oPg. A statement is a text, or an
// object giving its text (a SqlSource such as the program's TQuery, or any object whose
// "Result" member is the text).

#include <memory>
#include <string>

#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/value.h"

namespace relata {

// Runs a query and hands out its result (the caller releases it with PGCLOSE); null only
// when the client library gave no result at all. Failures are shown by the connection.
std::shared_ptr<TResult> PGUSE(const std::shared_ptr<TRelata>& conn, const rt::Value& sql);
// Releases a result (a second release, or null, does nothing).
void PGCLOSE(const std::shared_ptr<TResult>& result);
// Runs a statement: true when it gave a result without an error text. The result stays in
// the connection's Result.
bool PGEXEC(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg = true);
// PGEXEC for a text that may run twice with the same outcome: after a lost connection it
// runs again on the reset one.
bool PGEXECREPEATABLE(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg = true);
// Runs a session setting (search path, date style ...) that the connection keeps and runs
// again after a Reset (TRelata::ExecSession); otherwise as PGEXEC.
bool PGSESSION(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg = true);
// The first column's typed value: one row -> the value, several -> an array of them, none
// -> the column type's empty value (0, empty date, false, "" or NIL).
rt::Value PGGET(const std::shared_ptr<TRelata>& conn, const rt::Value& sql);
// Fills the connection's type table (cleared first); false (and a box) when nothing came.
bool PGTYPES(const std::shared_ptr<TRelata>& conn);

// The text a statement argument stands for, filled for the connection that runs it.
std::string StatementText(const rt::Value& sql, const TRelata* conn = nullptr);

}  // namespace relata
