#pragma once
// Whose is the receipt the device holds open, answered from the note alone and the same way
// for every family: the sale's own when its note recorded that the receipt was opened
// (NoteOpening) and the device's figures pick one beginning of the sale commands the note
// recorded as sent, the empty one included: a receipt this sale opened is its own before any
// line reached it. No memory of this run counts. What the device holds paid of the receipt
// picks the recorded payment parts it took; the parts after them are what is still to go.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

struct FpOwnReceipt {
    std::size_t held = 0;           // the sale commands the receipt holds
    std::vector<FpPaidPart> taken;  // the recorded payment parts the device took, in order
    std::vector<FpPaidPart> left;   // the recorded parts after them, not taken
};

// sale: the commands the document makes now, in the order sent; total: the amount of the
// lines the device holds; count: its line count where the device tells it (below 0: not
// told); paid: what the device holds paid of the receipt, the tender with its change or, paid
// in full, the amount (cash over it is change). Nothing when the receipt is not
// the sale's: no note of it, no opening recorded, lines that are no beginning of the sent
// ones (or two beginnings the figures cannot tell apart), or a paid sum that is no beginning
// of the recorded parts.
std::optional<FpOwnReceipt> FpOwnOpenReceipt(const std::string& dokId,
                                             const std::vector<FpAckedLine>& sale, rt::Money total,
                                             int count = -1, rt::Money paid = {});

// The same from a note already read.
std::optional<FpOwnReceipt> FpOwnOpenReceipt(const PendingReceipt& note,
                                             const std::vector<FpPaidPart>& parts,
                                             const std::vector<FpAckedLine>& sale, rt::Money total,
                                             int count = -1, rt::Money paid = {});

// For a device that tells of its open receipt only what is still due on it: the one pair of a
// beginning of the recorded sent commands and a beginning of the recorded payment parts whose
// difference the due is (before any part was taken it is the lines' amount). Nothing when no
// pair, or two, come to it.
std::optional<FpOwnReceipt> FpOwnOpenReceiptByDue(const PendingReceipt& note,
                                                  const std::vector<FpPaidPart>& parts,
                                                  const std::vector<FpAckedLine>& sale,
                                                  rt::Money due);

}  // namespace vido
