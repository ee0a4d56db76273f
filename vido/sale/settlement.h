#pragma once
// One road for every closing of a sale whose receipt went to the fiscal device. The note of
// the receipt (what was sent, line by line and part by part) and the device's own figures
// decide what was printed; the cashier is asked only where they leave a choice; what was
// printed is stored, the lines it did not print coming back on screen, and a note of nothing
// printed goes. End, the wire transfer, the credit sale, the collection, the take-over, the
// refund, emptying the receipt, logging out and the start-up all settle here, and nothing
// here rests on a memory of this run but a completion the device reported in it.

#include <optional>
#include <string>

#include "runtime/value.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

class TMain;
class TFpDriver;
class TType;

// How a closing meets a note.
enum class SettleRoad {
    End,    // End, F5-F8: may go on with the receipt the device holds open
    Other,  // credit, collection, take-over, refund, emptying the receipt, logging out
    Start,  // the sale window's opening: notes an earlier run left
};

struct SettleResult {
    enum class Kind {
        Free,     // no note stands: the closing goes on
        Held,     // the device holds the receipt open: End goes on with it (note)
        Stored,   // what the device printed is stored: the closing is over
        Stopped,  // the note stays, the cashier told why: the closing stops
        Silent,   // the device did not answer: the note stays, nothing decided; stops
    };
    Kind kind = Kind::Free;
    PendingReceipt note;
};

// Why another closing cannot go on while the device holds the sale's receipt open.
extern const char* const kReceiptHeld;
// What the paper of a receipt not finished is, said wherever lines may have reached the
// device: after a stop's words, or in the box of a receipt settled as not finished.
extern const char* const kPaperNotReceipt;
// Why a closing stops when the note cannot be read.
extern const char* const kNoteUnread;
// Why a receipt was not sent: the device did not tell the figure that shows later whether it
// printed it; the note could not be written.
extern const char* const kMarkNotRead;
extern const char* const kNoteNotSaved;

// The note of the sale on screen, settled before a closing of that road.
SettleResult SettleBefore(TMain& w, SettleRoad road);

// Prints the noted receipt with the payment record (pay), then settles what the device
// printed on the one road: the note written first (its mark read from the device, or held:
// the mark of the receipt the device holds open), nothing sent without it. False when nothing
// went to the device, *why saying why (kMarkNotRead, kNoteNotSaved).
bool Fiscalise(TMain& w, PendingReceipt note, TType& pay, std::optional<long long> held,
               std::string* why);

// After the driver's Racun for the noted receipt: a completed receipt (pay: what the driver
// returned) is stored as printed; one not completed is settled by the device's figures alone
// (the cashier's word waits for the next closing), and the cashier is told why it stopped
// (stopped: the driver's words) unless it ended stored after all.
void SettleAfterRacun(TMain& w, const PendingReceipt& note, bool completed,
                      const std::string& stopped);

// At the sale window's opening: notes whose document was stored another way go, and every
// other note of the register is settled, oldest first, once the device holds no receipt open.
void SettleAtStart(TMain& w);

// At start-up, with a receipt open on the device: true when it is the one the newest note of
// this register was written for (its document not stored, the next on screen) and the driver
// took it on, so that End finishes it instead of the start-up closing it short.
bool ClaimOpenReceipt(TFpDriver& fp);

}  // namespace vido
