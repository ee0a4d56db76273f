// The fiscal receipt: the device's articles brought up to the receipt, the receipt opened
// and its lines sold while paper is there, the amount due from the device, the payment
// checked and corrected against it, paid and closed, and a rest left open paid in cash.
#include <QPointer>

#include <optional>
#include <vector>

#include "platform/gui/app.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/dp25/dp25profile.h"
#include "vido/fiscal/dp25/tfpdp25.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

using rt::Money;

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

using fpstop::kNoAnswer;
using fpstop::kNotClosed;

}  // namespace

bool TFpDp25::ResumeReceipt(const std::string& dokId) {
    return HeldLines(dokId, FpReceiptLines(dokId).Lines()).has_value();
}

std::optional<std::size_t> TFpDp25::HeldLines(const std::string& dokId,
                                              const std::vector<FpLine>& sale) {
    const TrsState open = ReadTrs();
    if (!open.answered || !open.open) return std::nullopt;
    const std::vector<FpAckedLine> lines = FpSaleLines(sale);
    std::vector<FpAckedLine> acked = NotedAcked(dokId);
    if (const auto held = FpHeldLines(acked, lines, open.total)) return held;
    // The line sent last, its reply lost, is held when the total is theirs and its own.
    if (!unanswered_ || std::get<0>(*unanswered_) != dokId ||
        std::get<1>(*unanswered_) != acked.size() || std::get<2>(*unanswered_).Amount().IsZero())
        return std::nullopt;
    acked.push_back(std::get<2>(*unanswered_));
    const std::optional<std::size_t> held = FpHeldLines(acked, lines, open.total);
    if (held) (void)NoteAcked(dokId, std::get<1>(*unanswered_), std::get<2>(*unanswered_));
    return held;
}

std::pair<bool, rt::Money> TFpDp25::RacunInfo() { return TrsInfo(); }

bool TFpDp25::RacunPlati(rt::Money amount) { return TrsEnd(amount, Money(), Money()); }

void TFpDp25::AwaitPaper() {
    rt::EveryBox wait;  // each round's paper box is the cashier's wait, not a repeat
    while (ProvPapir()) {
    }
}

rt::Value TFpDp25::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    {
        FpProgress progress(owner);
        FpArtikliUpkeep::Options options = UpkeepOptions();
        // A refused article keeps no number and the next one takes it.
        options.stopAtRefusal = false;
        FpArtikliUpkeep(options).Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                     BarOf(progress, &TFpProdaja::PBarCene));
        stopped = SellReceipt(dokId, BarOf(progress, &TFpProdaja::PBarProd));
    }
    if (stopped.empty()) {
        const TrsState state = ReadTrs();
        // Without the device's amount the caller's stays.
        if (state.answered) FpSetPayPart(pay, "Izn", state.due);
        FpPaymentFit(guard, pay);
        AwaitPaper();
        bool lost = false;
        completed = Finish(pay, &lost);
        if (!completed) stopped = lost ? kNoAnswer : kNotClosed;
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpDp25::SellReceipt(const std::string& dokId, TProgBar* bar) {
    const FpReceiptLines lines(dokId);
    // A line without a device number would leave the receipt short of it.
    if (std::string stopped = lines.Stopped(); !stopped.empty()) return stopped;
    TFpProdaja::Stage(bar, long(lines.Lines().size()));
    AwaitPaper();
    const std::vector<FpLine>& sale = lines.Lines();
    const std::vector<FpAckedLine> acked = FpSaleLines(sale);
    std::size_t held = 0;
    if (!TrsHdr()) {
        // A receipt an earlier attempt of this sale left open goes on after the lines it
        // acknowledged when they are still the sale's first ones; selling onto any other
        // would print lines twice.
        const std::optional<std::size_t> taken = HeldLines(dokId, sale);
        if (!taken) return fpstop::kNotOpened;
        held = *taken;
    }
    Money onDevice;
    for (std::size_t row = 0; row < held; ++row) onDevice += acked[row].Amount();
    for (std::size_t row = held; row < sale.size(); ++row) {
        AwaitPaper();
        TFpProdaja::Advance(bar, long(row + 1));
        const Money before = onDevice;
        onDevice += acked[row].Amount();
        if (!TrsLine(sale[row].plu, sale[row].kol)) {
            // A line whose reply was lost may have been taken: the receipt's amount tells. A
            // refused one stops the receipt, which is never closed short of a line.
            const TrsState after = ReadTrs();
            const FpTook took = after.answered
                                    ? FpTookByGrowth(before, acked[row].Amount(), after.total)
                                    : FpTook::Unknown;
            if (took == FpTook::Unknown) unanswered_ = {dokId, row, acked[row]};
            if (!after.answered) return kNoAnswer;
            if (took != FpTook::Yes) return fpstop::kLineRefused;
        }
        (void)NoteAcked(dokId, row, acked[row]);
        unanswered_.reset();
    }
    return "";
}

bool TFpDp25::Finish(TType& pay, bool* lost) {
    const TrsPaid paid =
        PayInParts(FpPayPart(pay, "Got"), FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                   FpPayPart(pay, "Kre"));
    FpReceiptOutcome::Taken taken{paid.cash, paid.cheque, paid.card, paid.all};
    auto askOpen = [this]() -> std::optional<bool> {
        const TrsState after = ReadTrs();
        if (!after.answered) return std::nullopt;
        return after.open;
    };
    bool closed = paid.closed;
    Money rest;
    if (!closed) {
        const TrsState state = ReadTrs();
        if (!state.answered) {
            // A close whose answer was lost is settled by asking, never by closing again.
            closed = FpReceiptOutcome::ClosedAfterAll(askOpen, kCloseAsks, lost);
        } else if (!state.open) {
            // Closed though a part's reply was garbled: the device took every part given.
            closed = true;
            taken.all = true;
        } else {
            // A part whose reply was garbled may have been taken all the same: the device's
            // paid sum tells. Parts go card, cheque, cash; the first not recorded was it.
            const Money unrecorded = state.paid - (paid.cash + paid.cheque + paid.card);
            if (unrecorded > Money()) {
                if (FpPayPart(pay, "Kre") > Money() && paid.card.IsZero()) taken.card += unrecorded;
                else if (FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac") > Money() &&
                         paid.cheque.IsZero())
                    taken.cheque += unrecorded;
                else taken.cash += unrecorded;
            }
            // Still open: what is left is paid in cash and the receipt closed.
            const Money due = state.due > Money() ? state.due : Money();
            const TrsPaid restPaid = PayInParts(due, Money(), Money());
            closed = restPaid.closed;
            if (!closed && !StatusAnswered())
                closed = FpReceiptOutcome::ClosedAfterAll(askOpen, kCloseAsks, lost);
            if (restPaid.all) rest = due;
        }
    }
    FpReceiptOutcome::Record(pay, taken, rest);
    return closed;
}

}  // namespace vido
