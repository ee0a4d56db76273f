#pragma once
// The credit lines a collection holds, on every register of the database. The copies a
// collection puts on its receipt are recorded with the credit lines they copy (vido_naplata)
// in the transaction that appends them, once those lines are locked and found still owed and
// held by no other receipt (creditholds.h: by no standing note of a fiscal receipt and by no
// copies standing on another receipt). The records go with the collection's store, or with the
// copies taken back. Copies whose take-back failed stay recorded: the receipt is not closed as a
// sale while they stand, after a new start too.

#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"

namespace vido {

class TMain;

// A credit line of the collection's year and its copy on the receipt (row oids).
struct HeldLine {
    long long line = 0;
    long long copy = 0;
};

// Credit lines as the cashier finds them in the list: "broj/rbroj name amount", and their sum.
struct CreditLines {
    std::vector<std::string> names;
    rt::Money amount;
};

// Inside the caller's transaction: locks the credit lines (oids in year godina) that receipt
// kid + dokid is to collect and names those it cannot collect now, each with why (collected
// already, or held by the receipt named). Nothing when the server refused (it said why).
std::optional<std::vector<std::string>> UnavailableLines(const std::string& godina,
                                                         const std::vector<long long>& lines,
                                                         const std::string& kid,
                                                         const std::string& dokid);
// What the cashier reads when a collection is refused for those lines.
std::string UnavailableText(const std::vector<std::string>& lines);

// Inside the caller's transaction: records the copies on receipt kid + dokid of the credit
// lines of year godina (the rows of those lines that hold nothing, a note's or a copy's, go
// first). False when the server refused.
bool HoldLines(const std::string& kid, const std::string& dokid, const std::string& godina,
               const std::vector<HeldLine>& held);

// The records of the document go with its store: a statement of the store's template
// ($KLIJENT, $DOKID).
extern const char* const kReleaseHeldSql;

// The credit lines among `lines` (oids in year godina) that are no longer owed.
CreditLines NoLongerOwed(const std::string& godina, const std::vector<long long>& lines);

// Takes the collection's copies standing on receipt kid + dokid back, with their records, in
// one statement: how many copies went (a record naming a goods line takes none). Nothing when the
// server refused (it said why): the copies and their records stay.
std::optional<long long> TakeBackCopies(const std::string& kid, const std::string& dokid);

// Why the receipt cannot be closed while a collection's copies stand on it.
extern const char* const kCopiesStand;

// Before the receipt on screen is closed, whatever the closing: true when no collection's
// copies stand on it. Copies left by a take-back that failed are taken back now and the
// closing stops, the cashier told; when the server refuses again, they stay, and so does the
// closing.
bool NoCollectionCopies(TMain& w);

}  // namespace vido
