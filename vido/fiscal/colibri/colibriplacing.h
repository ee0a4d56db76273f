#pragma once
// The receipt file of a noted sale on its way into the register's folder "Bon", recorded
// with the note before it is moved and once it is there; and what a later start makes of
// the record and the folders. The register answers nothing, so the file is the only sign
// of the receipt: moved from the staging folder in one step, it is either still staged
// (never placed) or in "Bon" or taken by the register (placed, so it prints).

#include <string>

#include "vido/fiscal/exchangefolder.h"
#include "vido/shell/tfpdriver.h"

namespace vido::colibri {

// The mark of a receipt: its document id as a number (-1 for an id not of 12 digits).
long long ReceiptMarkOf(const std::string& dokId);

// What became of the receipt file.
struct Delivery {
    Placed placed = Placed::Failed;
    bool noted = true;  // false: the record could not be written, nothing went
    std::string why;    // for a placing that Failed: the folder and the reason
};

// Stages bytes as name, records them with dokId's note, moves them into folder/"Bon" (an
// unread file of the name is kept) and records the outcome.
Delivery DeliverReceipt(const std::string& folder, const std::string& dokId,
                        const std::string& name, const std::string& bytes);

// Whether the receipt of the note marked mark reached the register, from its record and
// the folders: placed (still in "Bon", or taken) Yes; still staged, or never recorded, No;
// Unknown where neither tells (a note from before the records, a copy to another file
// system cut short after the file went, the server silent).
FpPrinted PlacedReceipt(const std::string& folder, long long mark);

}  // namespace vido::colibri
