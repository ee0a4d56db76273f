#pragma once
// What the device printed of a noted receipt it closed without the sale's closing (a crash,
// then the start-up, or a receipt the device completed while the reply was lost): one of the
// beginnings of whole lines the note recorded as sent, picked by the device's own amount.
// Only where the device gives no amount, or two beginnings come to its amount, does the
// cashier choose, and then only among those beginnings.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

class TFpDriver;

struct NoteVerdict {
    enum class Kind {
        Open,     // the device still holds a receipt open: closing it may print it
        Printed,  // printed is the one beginning the device's amount picks
        Ask,      // the cashier chooses among choices
        NoMatch,  // the device's amount is no beginning's: nothing of the sale is stored
    };
    Kind kind = Kind::Ask;
    NotePrinted printed;
    std::vector<NotePrinted> choices;
    std::optional<rt::Money> device;  // the device's amount, where it told one
};

// The beginnings of whole lines the note's sent lines make, shortest first, the empty one
// included; a line sent in part ends them. A note that recorded no line sent (a driver that
// hands the device the receipt whole, or records only what the device acknowledged) has
// those its acknowledged lines make and the whole sale.
std::vector<NotePrinted> NoteBeginnings(const PendingReceipt& p);

// The beginnings whose amount is amount.
std::vector<NotePrinted> BeginningsOf(const std::vector<NotePrinted>& beginnings, rt::Money amount);

// The device's figures against the note's beginnings.
NoteVerdict PrintedByDevice(TFpDriver& fp, const PendingReceipt& p);

// The document's lines of a beginning as the cashier reads them ("Mleko 2 x 120.00"), in
// entry order.
std::vector<std::string> BeginningLines(const PendingReceipt& p, const NotePrinted& b);

// The statement that moves the note's document lines after its first keep to document
// next, to run in one text with the storing of those first lines.
std::string MoveUnprintedSql(const PendingReceipt& p, std::size_t keep, const std::string& next);

}  // namespace vido
