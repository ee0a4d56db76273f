#pragma once
// The statements every driver's receipt flow runs over the device article mirror
// fp_artikli for one stored receipt (the vido_stav lines of the firm and document id).
// The mirror has a real oid column: the statements select it once, so that the row
// re-read after an update ("#OID" -> "and oid=n") is not ambiguous.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace relata {
class TPgTable;
}

namespace vido {

class TQuery;
class TProgBar;

enum class FpRacunSql {
    NoviArtikli,  // insert: the receipt's article names the mirror lacks
    BezPlu,       // the receipt's mirror rows without a device number, once each, at the
                  // price of their first line, by name
    Sve,          // the same for all the receipt's mirror rows, numbered or not
    Nesigurni,    // the same for the receipt's rows whose number the device may or may not
                  // hold (its programming reply was lost)
    Cene,         // numbered rows, once per line whose price differs from the mirror's
    Stavke,       // the lines with their device numbers, in entry order (read only)
    DveCene,      // the first line of an article (a mirror row: by name) the receipt has at
                  // more than one price (read only)
};

// A new template of that statement with Klijent = the firm code of the settings row and
// DokId = dokId.
std::shared_ptr<TQuery> FpRacunQuery(FpRacunSql which, const std::string& dokId);

// The statement opened as a data set; table names the table its rows update ("" for a
// read-only one).
std::shared_ptr<relata::TPgTable> FpRacunTable(FpRacunSql which, const std::string& dokId,
                                               const std::string& table);

// Runs step on every row of a stage's data set, moving the stage's bar (may be null) before
// each row.
void FpEachRow(relata::TPgTable& t, TProgBar* bar, const std::function<void()>& step);

// What stops a receipt whose article, the current row of t, cannot be sold on the device.
std::string FpArticleStopped(const relata::TPgTable& t);
// The same for an article known by its code and name.
std::string FpArticleStopped(const std::string& sifra, const std::string& naziv);

// The next device number: the highest in the mirror plus 1 (1 for an empty mirror), past
// the reserved numbers (those of the driver's own test article).
long long FpNextPlu(const std::vector<long long>& reserved = {});

}  // namespace vido
