/*
 * Decides from the pending note whether the receipt open on the device belongs to this sale. The
 * note must record the receipt as opened and not finished, FpHeldLines must pick one beginning of
 * the sent commands, and PartsTaken must pick one beginning of the recorded payment parts. The
 * string overload loads the note and its paid parts for the current client. The overload by due
 * tries each payment beginning as the amount paid and keeps only a single fit.
 */
#include "vido/fiscal/fpopenreceipt.h"

#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpheldlines.h"

namespace vido {

namespace {

// How many of the first parts the device took when it holds `paid` of a receipt of `total`:
// the beginning coming to paid, or, for a device that counts a paid receipt at its amount and
// not at the tender, the first beginning reaching the total with cash (the change).
std::optional<std::size_t> PartsTaken(const std::vector<FpPaidPart>& parts, rt::Money total,
                                      rt::Money paid) {
    // The beginning PartsComingTo picks for paid comes first. Otherwise a positive total that is
    // paid in full counts: with total 93.50 and a cash part of 100.00, the sum reaches the total
    // at k=0 and one part is taken.
    if (const std::optional<std::size_t> exact = PartsComingTo(parts, paid)) return exact;
    if (paid != total || total <= rt::Money()) return std::nullopt;
    rt::Money sum;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        sum += parts[k].amount;
        if (sum >= total) {
            // An overshoot counts only on a cash part, as change; a card part that passes the
            // total gives nothing.
            if (sum > total && parts[k].kind != FpPaidPart::Cash) return std::nullopt;
            return k + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FpOwnReceipt> FpOwnOpenReceipt(const std::string& dokId,
                                             const std::vector<FpAckedLine>& sale, rt::Money total,
                                             int count, rt::Money paid) {
    // Without the system record there is no client code to look the note up by.
    if (!SysPos) return std::nullopt;
    const std::optional<PendingReceipt> note =
        LoadPending(SysPos->Get("Kli_Sifra").ToText(), dokId);
    if (!note) return std::nullopt;
    return FpOwnOpenReceipt(*note, NotedPaid(dokId), sale, total, count, paid);
}

std::optional<FpOwnReceipt> FpOwnOpenReceipt(const PendingReceipt& note,
                                             const std::vector<FpPaidPart>& parts,
                                             const std::vector<FpAckedLine>& sale, rt::Money total,
                                             int count, rt::Money paid) {
    if (!note.opened || note.zavrsen) return std::nullopt;
    const std::optional<std::size_t> held =
        FpHeldLines(note.sent, sale, total, count, note.acked.size());
    if (!held) return std::nullopt;
    const std::optional<std::size_t> took = PartsTaken(parts, total, paid);
    if (!took) return std::nullopt;
    FpOwnReceipt own;
    own.held = *held;
    own.taken.assign(parts.begin(), parts.begin() + long(*took));
    own.left.assign(parts.begin() + long(*took), parts.end());
    return own;
}

std::optional<FpOwnReceipt> FpOwnOpenReceiptByDue(const PendingReceipt& note,
                                                  const std::vector<FpPaidPart>& parts,
                                                  const std::vector<FpAckedLine>& sale,
                                                  rt::Money due) {
    std::optional<FpOwnReceipt> found;
    rt::Money paid;
    for (std::size_t k = 0; k <= parts.size(); ++k) {
        if (k > 0) paid += parts[k - 1].amount;
        // Once parts are paid, the receipt's total is the due plus what was paid: a due of 30
        // after parts of 50 and 20 is tried as total 100 with 70 paid.
        std::optional<FpOwnReceipt> own = FpOwnOpenReceipt(note, parts, sale, due + paid, -1, paid);
        if (!own) continue;
        if (found) return std::nullopt;
        found = std::move(own);
    }
    return found;
}

}  // namespace vido
