#pragma once
// The payment parts of a noted receipt (vido_fiskal_pay): each written before it goes to the
// device, so that a receipt closed at the start after some of them is stored with what the
// device took, part for part, and not with the payment the cashier had chosen.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"

namespace vido {

struct PendingReceipt;

// One payment part as it goes to the device.
struct FpPaidPart {
    enum Kind : char { Cash = 'G', Cheque = 'C', Card = 'K' };
    Kind kind = Cash;
    rt::Money amount;

    bool operator==(const FpPaidPart& o) const = default;
};

// Records, before they go to the device, the payment parts of dokId's noted receipt (the
// settings' register) from part `from` on (from 0, in the order sent); what the note held
// from there on is replaced. False when there is no note of dokId or the server refused:
// nothing may be sent then.
[[nodiscard]] bool NotePaid(const std::string& dokId, std::size_t from,
                            const std::vector<FpPaidPart>& parts);
// Records parts as NotePaid does, after the first recorded ones that come to paid (what the
// device holds paid of the receipt already; all of them when no beginning does).
[[nodiscard]] bool NotePaidAfter(const std::string& dokId, rt::Money paid,
                                 const std::vector<FpPaidPart>& parts);
// The recorded payment parts of dokId's note (the settings' register), in order.
std::vector<FpPaidPart> NotedPaid(const std::string& dokId);
// Whether dokId's note recorded no payment part, so that none went to the device; nothing
// when the server did not answer.
std::optional<bool> NotePaidNothing(const std::string& dokId);
// How many of the first parts come to amount (0 for nothing); nothing when no beginning of
// them does (the parts are above 0, so at most one does).
std::optional<std::size_t> PartsComingTo(const std::vector<FpPaidPart>& parts, rt::Money amount);

// The start-up is about to close the open receipt of the register's newest note, paying its
// due in cash: recorded before the close goes, as a cash part after the recorded parts the
// device took (the one count of them that makes the receipt an amount the sent commands come
// to) and as what the close brings the receipt to. True when there is nothing of ours to
// record; false when the record failed: the close must not go then.
[[nodiscard]] bool NoteClosingAtStart(rt::Money due);

}  // namespace vido
