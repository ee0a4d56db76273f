#include "vido/fiscal/fpreceiptoutcome.h"

#include "vido/data/ttype.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/shell/fiscalnote_trip.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

using rt::Money;

void FpReceiptOutcome::Record(TType& pay, const Taken& taken, Money rest, Money onDevice) {
    if (taken.all && rest.IsZero() && onDevice.IsZero()) return;
    FpSetPayPart(pay, "Kre", taken.card);
    if (taken.cheque.IsZero()) {
        FpSetPayPart(pay, "Cek", Money());
        FpSetPayPart(pay, "Rac", Money());
    }
    FpSetPayPart(pay, "Got", taken.cash + rest + onDevice);
    const Money upl = FpPayPart(pay, "Got") + FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac") +
                      FpPayPart(pay, "Kre");
    FpSetPayPart(pay, "Upl", upl);
    FpSetPayPart(pay, "Pov", upl - FpPayPart(pay, "Izn"));
}

bool FpReceiptOutcome::ClosedAfterAll(const std::function<std::optional<bool>()>& askOpen,
                                      int times, bool* lost) {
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
