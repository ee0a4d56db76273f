#pragma once
// What the device printed of a noted receipt it did not report completed (a stop, a lost
// reply, a crash and then the start-up): one of the beginnings of whole lines the note
// recorded as sent, picked by the device's own amount, change taken into account. Only where
// the device gives no amount, or two beginnings come to it, or none does, is the cashier
// asked, and then only among the beginnings the device can have printed: on a device that
// takes a document whole, nothing or all of it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

class TFpDriver;

// A beginning of a noted receipt's document: its first `lines`, coming to `amount`.
struct NotePrinted {
    std::size_t lines = 0;
    rt::Money amount;
    bool whole = false;  // every line of the document
};

struct NoteVerdict {
    enum class Kind {
        Open,     // the device still holds a receipt open: closing it may print it
        Printed,  // printed is the one beginning the device's amount (or the note) picks
        Ask,      // the device's figures leave choices: the cashier's word decides
        NoMatch,  // the device's amount is no beginning's: the cashier's word decides
        Unread,   // the document's lines could not be read: nothing can be decided now
    };
    Kind kind = Kind::Ask;
    NotePrinted printed;
    std::vector<NotePrinted> choices;
    std::optional<rt::Money> device;  // the device's amount, where it told one
};

// A noted receipt as the decision reads it: the note and its recorded payment parts.
struct NoteEvidence {
    PendingReceipt note;
    std::vector<FpPaidPart> parts;
};

// The beginnings of whole lines the note's sent lines make, shortest first, the empty one
// included; a line sent in part ends them. A note that recorded no line sent (written before
// lines were recorded) has those its acknowledged lines make and the whole sale. whole: the
// device takes a document whole, so only nothing and all the sent lines are beginnings.
// Nothing when the document's lines could not be read.
std::optional<std::vector<NotePrinted>> NoteBeginnings(const PendingReceipt& p, bool whole = false);

// The beginnings the device's amount is: a beginning's own amount, or what the device was
// handed for it when the recorded parts go past it (a tender with its change).
std::vector<NotePrinted> BeginningsOf(const std::vector<NotePrinted>& beginnings, rt::Money amount,
                                      const std::vector<FpPaidPart>& parts = {});

// What the device took for the note's receipt: its takings' growth since the note's mark,
// else what the start-up's close brought the receipt to; nothing when neither is known.
std::optional<rt::Money> DeviceAmount(TFpDriver& fp, const PendingReceipt& p);

// The device's figures against the note's beginnings.
NoteVerdict PrintedByDevice(TFpDriver& fp, const NoteEvidence& e);

// The document's lines as the cashier reads them: name, quantity and price, in entry order.
struct BeginningLine {
    std::string naziv;
    double kol = 0;
    rt::Money cena;
    rt::Money Amount() const { return rt::Money::Times(kol, cena); }
};
// Nothing when they could not be read.
std::optional<std::vector<BeginningLine>> DocumentLines(const PendingReceipt& p);

// The recorded parts the device took for a beginning: the shortest run of them, from the
// first, that comes to its amount or past it (the last one's excess is change); nothing when
// they never do.
std::optional<std::vector<FpPaidPart>> PartsPaying(const std::vector<FpPaidPart>& parts,
                                                   rt::Money amount);

// The statement that moves the note's document lines after its first keep to document
// next, to run in one text with the storing of those first lines.
std::string MoveUnprintedSql(const PendingReceipt& p, std::size_t keep, const std::string& next);
// The statement that removes the note's document lines after its first keep (the copies of a
// collection that the device did not print), in one text with the store.
std::string DropUnprintedSql(const PendingReceipt& p, std::size_t keep);

}  // namespace vido
