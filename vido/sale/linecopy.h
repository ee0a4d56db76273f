#pragma once
// Copying the lines of another document into the open receipt: each copy is appended
// through the receipt's lines data set under the receipt's number, naming the same eleven
// columns (kid, dokid, magacin, datum, sifra, tarifa, stopa, kol, cena, iznos, stt_rob).

#include <functional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "runtime/number.h"
#include "runtime/value.h"

namespace relata {
class DataSet;
class TPgTable;
}  // namespace relata

namespace vido {

// One source line as its data set gives it (columns id, tarifa, stopa, naziv, kol, cena,
// iznos).
struct SourceLine {
    rt::Value id, tarifa, stopa;
    std::string naziv;
    rt::Number kol, cena;
    rt::Money iznos;
};

// Stored row `row` (1-based) of the data set; the cursor stays where it is.
SourceLine LineAt(const relata::DataSet& ds, long row);

// Every row of the data set from the first; the cursor is left on the first row.
std::vector<SourceLine> SourceLines(relata::DataSet& ds);

// The line with its quantity and amount reversed in sign.
SourceLine Negated(const SourceLine& l);

// The values of one copy in the column order above (quantity rounded to 3 decimals, price
// and amount to 2, today's date) under dokId.
rt::Value CopyValues(const std::string& dokId, const SourceLine& l, bool sttRob);

// Appends one copy under dokId; false when the data set refused it.
bool AppendLine(relata::TPgTable& lines, const std::string& dokId, const SourceLine& l,
                bool sttRob);

// Runs work inside one transaction on the default connection: committed when work returns
// true, rolled back otherwise. False when anything failed (nothing is then kept).
bool InTransaction(const std::function<bool()>& work);

}  // namespace vido
