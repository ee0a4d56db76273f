#include "vido/fiscal/fpreceiptoutcome.h"

#include "vido/data/ttype.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

namespace {

using rt::Money;

Money Part(const TType& pay, const char* name) { return Money::FromValue(pay.Get(name)); }

void SetPart(TType& pay, const char* name, Money amount) { pay.SetNoIVar(name, amount.ToNumber()); }

}  // namespace

void FpReceiptOutcome::Record(TType& pay, const Taken& taken, Money rest, Money onDevice) {
    if (taken.all && rest.IsZero() && onDevice.IsZero()) return;
    SetPart(pay, "Kre", taken.card);
    if (taken.cheque.IsZero()) {
        SetPart(pay, "Cek", Money());
        SetPart(pay, "Rac", Money());
    }
    SetPart(pay, "Got", taken.cash + rest + onDevice);
    const Money upl = Part(pay, "Got") + Part(pay, "Cek") + Part(pay, "Rac") + Part(pay, "Kre");
    SetPart(pay, "Upl", upl);
    SetPart(pay, "Pov", upl - Part(pay, "Izn"));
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
    return FpRacunResult(pay, completed, stopped);
}

}  // namespace vido
