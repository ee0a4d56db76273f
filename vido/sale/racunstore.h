#pragma once
// The storing sequence every closing branch shares: the line-date update and the branch's
// header insert sent as one statement text, then the window moved on to the next number.

#include <string>

#include "runtime/money.h"

namespace vido {

class TMain;

// The update that gives the receipt's lines the server's date, run before a header insert.
extern const char* const kLineDateSql;

// The logged-in cashier's first name and surname, each trimmed, joined by one blank.
std::string CashierName();

// One branch's header insert: its type letter, insert line and values line.
struct Branch {
    char tip;
    const char* insert;
    const char* values;
};

// The values of one stored document, as the branch table gives them.
struct DocValues {
    rt::Money iznos, got, cek, kre, ost;
    long long isecak = 0;
    std::string partner, lnkDokId;
    bool fp = false;
};

// Runs prefix + the branch's insert + suffix as one text on the default connection, so its
// statements succeed together or not at all. False when the server refused it.
bool StoreDocument(const std::string& dokId, const Branch& b, const DocValues& v,
                   const std::string& prefix, const std::string& suffix);

// Steps after a stored document: the next number, an empty receipt, the label and, with
// display, the cashier on the customer display.
void NextDocument(TMain& w, bool display);

}  // namespace vido
