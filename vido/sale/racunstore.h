#pragma once
// The storing steps every closing branch of the sale window shares (tmain_racun.cpp): the
// document row of a branch, the steps after a stored document, and what the device's
// answer says.

#include <optional>
#include <string>

#include "runtime/money.h"
#include "runtime/value.h"
#include "vido/shell/notebeginnings.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TMain;
struct PendingReceipt;

// The open receipt's lines get today's date when their document is stored.
inline constexpr const char* kLineDateSql =
    "update vido_stav set datum=now()::date\r\n"
    "where kid=$KLIJENT and dokid=($OBJEKAT||$VD||$BROJ) and datum<>now()::date;\r\n"
    "\r\n";

inline constexpr const char* kStoreFailed =
    "Racun je fiskalizovan, ali nije upisan u bazu.\r\nPonovite zatvaranje racuna: bice upisan bez "
    "ponovne stampe.";
inline constexpr const char* kNotCompleted =
    "Fiskalni racun nije zavrsen.\r\nRacun je ostao otvoren.";

// The logged-in cashier's first name and surname, each trimmed, joined by one blank.
std::string CashierName();

// A document kind: its letter and the two lines of its insert.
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

// Runs before + prefix + the branch's insert + after as one statement text: all of it
// succeeds or none does. prefix is a template filled with the document's values; before and
// after are statements filled already, which are never read as templates again.
bool StoreDocument(const std::string& dokId, const Branch& b, const DocValues& v,
                   const std::string& prefix, const std::string& after,
                   const std::string& before = {});
// Steps after a stored document: the next number, an empty receipt, the label and, when
// display is set, the cashier on the customer display.
void NextDocument(TMain& w, bool display);
// True when the pairs Racun returned say the device completed the receipt.
bool Completed(const rt::Value& pairs);

// What the device printed of a note's receipt: its figures decide, the cashier chooses only
// among the beginnings they leave. Nothing when the cashier did not choose.
std::optional<NoteVerdict> Decided(TMain& w, const PendingReceipt& p);
// The device's amount is no beginning of the note's document: nothing of it is stored as
// fiscalised, the note goes, and the box shows both amounts.
void NoBeginningPrinted(const PendingReceipt& p, rt::Money device);

// At start-up, with a receipt open on the device: true when it is the one the newest note of
// this register was written for (a sale, its document not stored, the next on screen) and
// the driver took it on, so that End finishes it instead of the start-up closing it short.
bool ClaimOpenReceipt(TFpDriver& fp);

// A collection ("N") whose fiscal receipt the device completed, stored from its note
// (tmain_veresija.cpp); false, with the receipt kept, when the store failed.
bool StoreCollected(TMain& w, const PendingReceipt& p);

}  // namespace vido
