/*
 * Turns what a paying driver learned from the device into the stored payment record and Racun's
 * result. Taken sums the accepted parts by kind. Record writes them into the record's Kre, Cek,
 * Rac and Got fields and recomputes Upl and Pov. StillToPay decides what goes on a receipt whose
 * payment has begun, and ClosedAfterAll settles a lost close by polling.
 */
#include "vido/fiscal/fpreceiptoutcome.h"

#include "vido/data/ttype.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/shell/fiscalnote_trip.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

using rt::Money;

// Card and cheque have their own sums; any other kind, cash included, is added to cash.
void FpReceiptOutcome::Taken::Add(const FpPaidPart& part) {
    (part.kind == FpPaidPart::Card     ? card
     : part.kind == FpPaidPart::Cheque ? cheque
                                       : cash) += part.amount;
}

FpReceiptOutcome::Taken FpReceiptOutcome::Taken::Of(const std::vector<FpPaidPart>& parts) {
    Taken taken;
    for (const FpPaidPart& part : parts) taken.Add(part);
    return taken;
}

void FpReceiptOutcome::Record(TType& pay, const Taken& taken, Money rest) {
    // The record already says what the device took, so it stays untouched.
    if (taken.all && rest.IsZero()) return;
    FpSetPayPart(pay, "Kre", taken.card);
    // A cheque part carries the transfer too: the record's split stays when it went whole.
    if (taken.cheque != FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac")) {
        FpSetPayPart(pay, "Cek", taken.cheque);
        FpSetPayPart(pay, "Rac", Money());
    }
    FpSetPayPart(pay, "Got", taken.cash + rest);
    // Upl is recomputed from the four parts and Pov is its excess over Izn: Got 500 and Kre 700
    // against Izn 1000 give Upl 1200 and Pov 200.
    const Money upl = FpPayPart(pay, "Got") + FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac") +
                      FpPayPart(pay, "Kre");
    FpSetPayPart(pay, "Upl", upl);
    FpSetPayPart(pay, "Pov", upl - FpPayPart(pay, "Izn"));
}

std::vector<FpPaidPart> FpReceiptOutcome::StillToPay(const std::vector<FpPaidPart>& left,
                                                     Money due) {
    if (due <= Money()) return {};
    Money sum;
    for (const FpPaidPart& part : left) sum += part.amount;
    // Card and cheque may not pay more than is due: only cash gives change.
    Money nonCash;
    for (const FpPaidPart& part : left)
        if (part.kind != FpPaidPart::Cash) nonCash += part.amount;
    // Example: due 1000, with left holding card 600 and cash 500. The sum of 1100 covers it and
    // the card stays under 1000, so the parts stay. A card of 1200 alone would be replaced by 1000
    // in cash.
    if (sum >= due && nonCash <= due) return left;
    return {{FpPaidPart::Cash, due}};
}

bool FpReceiptOutcome::ClosedAfterAll(const std::function<std::optional<bool>()>& askOpen,
                                      int times, bool* lost) {
    // The first answer ends the loop. A times of zero or less never asks and reports lost; lost
    // must point somewhere, because every path writes it.
    for (int i = 0; i < times; ++i) {
        if (std::optional<bool> open = askOpen()) {
            *lost = false;
            return !*open;
        }
    }
    *lost = true;
    return false;
}

rt::Value FpReceiptOutcome::Result(const TType& pay, bool completed, const std::string& stopped) {
    // The note's kept acknowledgements are written before the window settles the receipt.
    notetrip::Flush();
    return FpRacunResult(pay, completed, stopped);
}

}  // namespace vido
