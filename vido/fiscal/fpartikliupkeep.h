#pragma once
// The device-article mirror fp_artikli brought up to one stored receipt before its lines
// are sold, the same for every driver:
//   1. the receipt's article names the mirror lacks get a row (name, code, unit, device tax
//      group);
//   2. the rows to number get a device number: each mirror row once per receipt, at the
//      price of its first line; the number is written (with cena, and stt where the driver
//      keeps it) only once the device took the row;
//   3. numbered rows whose price differs from a line's are repriced, once per such line.
// Every write reaches the database at once and no transaction spans the upkeep: what the
// device accepted survives a later failure. A row without a line price is left alone.
//
// A driver states how it differs in Options and gives the device side as hooks; without
// hooks the upkeep is the database's alone (the device learns its articles from the receipt
// itself).
//
// A new article whose reply was lost, or that the device says it holds already, is settled
// by reading the number back where the device can be asked. A number the device may hold
// without the program knowing for what stays in the mirror marked uncertain, so it is never
// given to another article; the next receipt of that article settles it first. A number
// the device holds under another article is mirrored for that one and passed over: the
// device's own articles (a mirror emptied after a model switch) cost no failed try.

#include <functional>
#include <string>
#include <vector>

#include "runtime/money.h"

namespace relata {
class TPgTable;
}

namespace vido {

class TProgBar;

// One mirror row as a hook sees it.
struct FpMirrorRow {
    long long oid = 0;
    std::string naziv;  // trimmed
    std::string sifra;  // the article code the row was made for, trimmed
    std::string jm;
    int tarifa = 0;     // device tax group, 0 when the tax rate has none
    long long plu = 0;  // the number it has; in program: the number it is to get
    rt::Money cena;     // the receipt's price for it
};

// What the device answered to a new article under a number. A plain bool reads as
// taken (true) or refused (false).
struct FpProgrammed {
    enum Kind {
        Taken,
        Refused,  // not taken: the number stays free
        Lost,     // no reply: it may have been taken
        Exists,   // the device holds an article under that number already
    };
    Kind kind;
    FpProgrammed(bool taken) : kind(taken ? Taken : Refused) {}  // NOLINT: a hook's bool
    FpProgrammed(Kind k) : kind(k) {}                            // NOLINT
};

// The article the device holds under a number, as read back from it.
struct FpHeldArticle {
    enum State {
        Unknown,  // the device did not answer
        Absent,
        Present,
    };
    State state = Unknown;
    std::string naziv;  // trimmed, in the program's letters
    rt::Money cena;
};

// Whether the device's name for an article is the mirror's name (the device keeps fewer
// characters and may change their case).
bool FpSameArticleName(const std::string& device, const std::string& mirror);

class FpArtikliUpkeep {
public:
    enum class Rows {
        Unnumbered,  // rows without a device number
        All,         // every article of the document, numbered or not
    };
    enum class Numbering {
        Next,  // the highest number + 1, read afresh per row, reserved numbers skipped
        Code,  // the leading number of the article code (0 when it has none)
    };
    struct Options {
        Rows rows = Rows::Unnumbered;
        Numbering numbering = Numbering::Next;
        std::vector<long long> reserved;  // numbers Next never gives
        bool writeStt = true;             // stt = true written with a new number
        bool stopAtRefusal = true;        // the first row the device refused ends the upkeep
        // Whether the device took the row under row.plu; null: always.
        std::function<FpProgrammed(const FpMirrorRow& row)> program;
        // The device's article under a number; null: the device cannot be asked, a lost
        // or doubtful number is settled by programming it again.
        std::function<FpHeldArticle(long long plu)> readBack;
        // Whether the device took row.cena for row.plu; null: always.
        std::function<bool(const FpMirrorRow& row)> reprice;
    };

    explicit FpArtikliUpkeep(Options options) : options_(std::move(options)) {}

    // The three steps for dokId of the settings' firm; the bars (may be null) follow steps 2
    // and 3. Empty when every row went through, else what stops the receipt: the first row
    // the device refused or the database did not take.
    std::string Run(const std::string& dokId, TProgBar* numbering = nullptr,
                    TProgBar* prices = nullptr);

    // The steps one by one, as Run calls them.
    void AddMissing(const std::string& dokId);
    // The receipt's rows whose number is uncertain, settled with the device; empty when
    // every one was, else what stops the receipt.
    std::string Settle(const std::string& dokId);
    std::string Number(const std::string& dokId, TProgBar* bar);
    std::string Reprice(const std::string& dokId, TProgBar* bar);

private:
    enum class Numbered { Yes, No, Stop };

    long long NumberFor(const FpMirrorRow& row) const;
    // Programs one unnumbered row of t (its current row) under the next free number.
    Numbered NumberRow(relata::TPgTable& t, FpMirrorRow row);
    // The row's article under row.plu on the device, after a lost reply or a claim that the
    // number is held; Unknown when the device cannot be asked.
    FpHeldArticle ReadBack(const FpMirrorRow& row);

    Options options_;
};

// The device number of an article code: its leading decimal number (blanks before it
// skipped), 0 when the code does not begin with digits.
long long FpCodePlu(const std::string& code);

}  // namespace vido
