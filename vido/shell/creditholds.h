#pragma once
// The credit lines collections hold, on every register of the database. A line is held by a
// note of a collection's fiscal receipt that names it (vido_fiskal_stav) while the note
// stands: its row in vido_fiskal is there and its document is not stored. It is held by a
// copy of a collection (vido_naplata) while the copy stands on its receipt, as a copy (no
// goods line), and that receipt's document is not stored; the copies are the working
// year's. A row of either table that holds nothing by these rules, left over or written by
// hand, holds no line.

#include <string>

namespace vido {

// A statement of the holds that stand, one row for each (a line a collection has printed
// has two: its note's and its copy's): the row that records the hold (zapis, its oid), the
// credit line's year and oid (godina, stav_oid), the receipt that holds it (kid, dokid) and
// since when (od). Used as a subquery: "(" + it + ")".
std::string StandingHoldsSql();

}  // namespace vido
