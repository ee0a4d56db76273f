#pragma once
// The transfer of the firm's and the shop's data from the master server into the settings
// row. The master is reached with the values typed in the settings dialog over a
// connection of the transfer's own; where the master keeps the data depends on its version.
// The stored row changes at once; SysPos does not (the dialog's closing save decides that).

#include <memory>
#include <string>
#include <vector>

#include "runtime/value.h"
#include "vido/data/ttype.h"

namespace vido {

// The dialog's values as typed (untrimmed); version NIL when none is chosen.
struct SinhroInput {
    std::string klijent;
    std::string pos;
    std::string host;
    std::string db;
    std::string user;
    std::string pass;
    rt::Value version;
};

enum class SinhroOutcome { Incomplete, NoServer, NotActive, UpdateFailed, Done };

struct SinhroResult {
    SinhroOutcome outcome = SinhroOutcome::Incomplete;
    std::shared_ptr<TType> row;  // Done: the thirteen transferred columns
};

// The password "Sinhronizuj" sends and the dialog saves: the typed one, else the stored one
// while host, database and user are the stored ones; "" otherwise. The stored password never
// goes to a server it was not saved for.
std::string SinhroPassword(const std::string& typed, const SinhroInput& in,
                           const SinhroInput& stored);

// True when nothing but the password is missing and the stored one may not be sent.
bool SinhroNeedsTypedPassword(const std::string& typed, const SinhroInput& in,
                              const SinhroInput& stored);

// The thirteen columns, in the order the statements name them.
const std::vector<std::string>& SinhroColumns();

// Every one of the six texts holds more than blanks, and a version is chosen.
bool SinhroComplete(const SinhroInput& in);

// The master's statement for a version (trimmed); "" for "1.000" and for any version it
// does not know. Parameters KLIJENT and POS.
std::string MasterStatement(const std::string& version);

// The local update of the settings row; its parameters are the thirteen columns in capitals.
std::string SinhroUpdateStatement();

// The master's connection text: host, port, database, role and password each a quoted
// keyword value, so nothing typed can add or change a keyword. It holds the password:
// never show or log it.
std::string SinhroConnInfo(const SinhroInput& in, int port);

// The whole transfer: checks, connects (port from the settings), reads the master's row and
// writes it into the local row. The master connection is closed on every path.
SinhroResult RunSinhro(const SinhroInput& in);

// The message a transfer ends with; "" when it succeeded.
std::string SinhroMessage(SinhroOutcome outcome);

}  // namespace vido
