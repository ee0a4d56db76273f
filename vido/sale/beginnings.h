#pragma once
// What the device finished of a noted receipt it did not report completed (a stop, a lost
// reply, a crash and then the start-up): one of the beginnings of whole lines the note
// recorded as sent, picked by the device's own amount, change taken into account. A receipt
// is finished by its payment or close, so the note also tells what can have been finished:
// nothing where no payment or close was recorded, the receipt of every sent line after a
// payment, the beginning a start-up's close came to after that close, and never fewer lines
// than the device acknowledged. Only where the device and the note leave more than one of
// these is the cashier asked, and then only among them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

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
        Silent,   // the device did not answer: nothing is known, nothing is decided
        Waiting,  // the cashier said nothing was printed while the device's figures could
                  // not be read, and they still cannot: nothing goes until they can
    };
    Kind kind = Kind::Ask;
    NotePrinted printed;
    std::vector<NotePrinted> choices;
    std::optional<rt::Money> device;  // the device's amount, where it told one
    // Decided as not finished because the note shows nothing that could have finished it
    // (no payment, no close), whatever lines the device printed.
    bool unpaid = false;
    // The device keeps figures that will tell later: a "nothing printed" the cashier gives
    // now waits for them.
    bool figuresUnread = false;
};

// A noted receipt as the decision reads it: the note and its recorded payment parts.
struct NoteEvidence {
    PendingReceipt note;
    std::vector<FpPaidPart> parts;
    // The note holds every sale command and payment part that went to the device (a note of
    // this version, by a driver that records each before it goes): what it lacks never went.
    bool recorded = false;
    // The device's document carries its payment (a request file): a document sent was paid.
    bool paidWithDocument = false;
};

// The document's lines as the cashier reads them: name, quantity and price, in entry order.
struct BeginningLine {
    std::string naziv;
    double kol = 0;
    rt::Money cena;
    rt::Money Amount() const { return rt::Money::Times(kol, cena); }
};

// Everything a settlement decides on, read once: the note, the document's lines and what the
// device answered about the receipt.
struct SettleEvidence {
    NoteEvidence e;
    // Nothing when they could not be read.
    std::optional<std::vector<BeginningLine>> doc;
    // Nothing when no device was asked (none, or the document's lines could not be read).
    std::optional<FpLastReceipt> device;
    bool takesWhole = false;  // the device takes the document whole
};

// The note as the decision reads it with the device's driver (none: no device).
NoteEvidence EvidenceOf(const TFpDriver* fp, const PendingReceipt& p);

// The beginnings of whole lines the note's sent lines make of the document's lines doc,
// shortest first, the empty one included; a line sent in part ends them. A note that recorded
// no line sent and is not known to record them (written before they were recorded) has those
// its acknowledged lines make and the whole sale. whole: the device takes a document whole,
// so only nothing and all the sent lines are beginnings. acked (when given): how many whole
// lines the device acknowledged.
std::vector<NotePrinted> NoteBeginnings(const PendingReceipt& p,
                                        const std::vector<BeginningLine>& doc, bool whole = false,
                                        bool recorded = false, std::size_t* acked = nullptr);

// What the device can have finished of the beginnings, by what the note recorded: nothing
// first, then each beginning a recorded payment or close can have finished (of at least the
// acknowledged lines). Where the note is not known to record everything, every beginning.
std::vector<NotePrinted> Finishable(const NoteEvidence& e,
                                    const std::vector<NotePrinted>& beginnings, std::size_t acked);

// The beginnings the device's amount is: a beginning's own amount, or what the device was
// handed for it when the recorded parts go past it (a tender with its change).
std::vector<NotePrinted> BeginningsOf(const std::vector<NotePrinted>& beginnings, rt::Money amount,
                                      const std::vector<FpPaidPart>& parts = {});

// The note's beginnings (acked: the whole lines the device acknowledged) against the device's
// amount (nothing: it told none) and what the note lets be finished.
NoteVerdict Verdict(const NoteEvidence& e, const std::vector<NotePrinted>& beginnings,
                    std::size_t acked, std::optional<rt::Money> device);

// What the device finished of the noted receipt, from the evidence alone: a device that did
// not answer decides nothing, one that holds the receipt open leaves it to End, its figures
// pick a beginning, the note bounds what can have been finished, and the cashier is asked
// only among what is left.
NoteVerdict DecideNote(const SettleEvidence& ev);

// Whether lines of the noted receipt may have reached the device (its paper may show them).
bool LinesMayHaveGone(const NoteEvidence& e);
// Whether the note shows that nothing of its receipt went to the device: written by a driver
// that records each command, the opening and each payment part before it goes, it recorded
// none. Its receipt was not printed, whatever the device says or does not say.
bool NothingWent(const NoteEvidence& e);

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
