#pragma once
// The register's settings row (table postavka) as the settings dialog reads and writes it.
// The row is complete when the three codes are set and the fiscal driver, its
// communication type and the device's IBFM are not blank; only a complete row becomes
// SysPos.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/value.h"
#include "vido/data/ttype.h"

namespace vido {

// What a save ended in.
enum class PostavkaSaved { Failed, Incomplete, Complete };

// Save parameters {name, value} in statement order: a text as its literal, a logical as
// true or false, a number as its digits, NIL as null.
using PostavkaParams = std::vector<std::pair<std::string, rt::Value>>;

// The row's pairs (first row of "select * from postavka;"); with no row every column's
// empty value. Null when the statement reached no server.
std::shared_ptr<TType> ReadPostavka();

bool PostavkaComplete(const TType& row);

// Writes every row of postavka from the parameters (and the save moment), reads the row
// back and, when it is complete, replaces SysPos by it. A failed statement leaves the row
// and SysPos as they were; the database library has shown why.
PostavkaSaved SavePostavka(const PostavkaParams& params);

// The save statement filled with the parameters.
std::string PostavkaSaveStatement(const PostavkaParams& params);

}  // namespace vido
