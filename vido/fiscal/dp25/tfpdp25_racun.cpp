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
#include "vido/fiscal/fpgrowth.h"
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
    if (!HeldLines(dokId, FpReceiptLines(dokId).Lines())) return false;
    leftOpen_ = dokId;
    return true;
}

std::optional<std::size_t> TFpDp25::HeldLines(const std::string& dokId,
                                              const std::vector<FpLine>& sale) {
    const TrsState open = ReadTrs();
    // A receipt being paid is closed at the start: the parts the note recorded say what the
    // device took of it.
    if (!open.answered || !open.open || open.paid > Money()) return std::nullopt;
    // The device's total picks the one beginning of the sent lines whose amount it is.
    return FpHeldLines(NotedSent(dokId), FpSaleLines(sale), open.total, -1,
                       NotedAcked(dokId).size());
}

bool TFpDp25::MayHoldOpen(const std::string& dokId) {
    return leftOpen_ == dokId || !NotedSent(dokId).empty();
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
    // A receipt this sale left open is asked about first: opening another, or programming
    // articles into a device holding a receipt, is a command it must refuse.
    TrsState start;
    if (MayHoldOpen(dokId)) {
        start = ReadTrs();
        if (!start.answered) stopped = kNoAnswer;
    }
    if (stopped.empty()) {
        FpProgress progress(owner);
        if (!start.open) {
            FpArtikliUpkeep::Options options = UpkeepOptions();
            // A refused article keeps no number and the next one takes it.
            options.stopAtRefusal = false;
            FpArtikliUpkeep(options).Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                         BarOf(progress, &TFpProdaja::PBarCene));
        }
        stopped = SellReceipt(dokId, start, BarOf(progress, &TFpProdaja::PBarProd));
    }
    if (stopped.empty()) stopped = PayReceipt(guard, pay, &completed);
    if (completed) leftOpen_.clear();
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpDp25::SellReceipt(const std::string& dokId, const TrsState& start, TProgBar* bar) {
    const FpReceiptLines lines(dokId);
    // A line without a device number would leave the receipt short of it.
    if (std::string stopped = lines.Stopped(); !stopped.empty()) return stopped;
    TFpProdaja::Stage(bar, long(lines.Lines().size()));
    const std::vector<FpLine>& sale = lines.Lines();
    const std::vector<FpAckedLine> acked = FpSaleLines(sale);
    TrsState open = start;
    if (!open.open) {
        AwaitPaper();
        // An opening whose reply was lost may have opened the receipt all the same.
        if (!TrsHdr()) {
            open = ReadTrs();
            if (!open.answered) return kNoAnswer;
            if (!open.open) return fpstop::kNotOpened;
        }
    }
    // A receipt open with other lines than a beginning this sale sent: selling onto it would
    // print lines twice or another sale's.
    const std::optional<std::size_t> held =
        open.open ? FpHeldLines(NotedSent(dokId), acked, open.total, -1, NotedAcked(dokId).size())
                  : std::optional<std::size_t>(0);
    if (!held) return fpstop::kOtherOpen;
    leftOpen_ = dokId;
    Money onDevice;
    for (std::size_t row = 0; row < *held; ++row) onDevice += acked[row].Amount();
    for (std::size_t row = *held; row < sale.size(); ++row) {
        AwaitPaper();
        TFpProdaja::Advance(bar, long(row + 1));
        // Written ahead: a line goes to the device only once the note says it went.
        if (!NoteSent(dokId, row, acked[row])) return fpstop::kNoteFailed;
        const Money before = onDevice;
        onDevice += acked[row].Amount();
        if (!TrsLine(sale[row].plu, sale[row].kol)) {
            // A line whose reply was lost may have been taken: the receipt's amount tells. A
            // refused one stops the receipt, which is never closed short of a line.
            const TrsState after = ReadTrs();
            if (!after.answered) return kNoAnswer;
            if (FpTookByGrowth(before, acked[row].Amount(), after.total) != FpTook::Yes)
                return fpstop::kLineRefused;
        }
        if (!NoteAcked(dokId, row, acked[row])) return fpstop::kNoteFailed;
    }
    return "";
}

std::string TFpDp25::PayReceipt(const QPointer<QWidget>& owner, TType& pay, bool* completed) {
    const TrsState state = ReadTrs();
    if (!state.answered) return kNoAnswer;
    if (!state.open) return fpstop::kNotOpened;
    // The receipt's amount is what is due, whatever an earlier closing paid of it.
    FpSetPayPart(pay, "Izn", state.total);
    FpPaymentFit(owner, pay);
    AwaitPaper();
    bool lost = false, unnoted = false;
    *completed = Finish(pay, state, &lost, &unnoted);
    if (*completed) return "";
    if (unnoted) return fpstop::kNoteFailed;
    return lost ? kNoAnswer : kNotClosed;
}

bool TFpDp25::Finish(TType& pay, const TrsState& start, bool* lost, bool* unnoted) {
    // What an earlier closing paid (its reply lost) is on the device already: paying the
    // cashier's parts again would charge the sale twice. Only the rest goes, in cash; a
    // receipt paid in full gets only its close.
    const Money before = start.paid;
    const bool resumed = before > Money();
    const Money rest = start.due > Money() ? start.due : Money();
    const Money cash = resumed ? rest : FpPayPart(pay, "Got");
    const Money cheque = resumed ? Money() : FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac");
    const Money card = resumed ? Money() : FpPayPart(pay, "Kre");
    // In the note before they go, after what an earlier closing paid: a receipt closed at the
    // start after some of them is stored with what the device took.
    if (!NotePaidAfter(leftOpen_, before, PaymentParts(cash, cheque, card))) {
        *unnoted = true;
        return false;
    }
    const TrsPaid paid = PayInParts(cash, cheque, card);
    FpReceiptOutcome::Taken taken{paid.cash, paid.cheque, paid.card, paid.all && !resumed};
    bool closed = paid.closed;
    Money left;
    if (!closed) {
        const TrsState state = ReadTrs();
        if (!state.answered) {
            // Nothing more is sent to a device that stopped answering; the next closing
            // settles the receipt from its state.
            *lost = true;
            return false;
        }
        if (!state.open) {
            // Closed though a reply was lost: the device took every part given.
            closed = true;
            taken = {cash, cheque, card, !resumed};
        } else {
            // A part whose reply was lost may have been taken all the same: the device's
            // paid sum tells. Parts go card, cheque, cash; the first not recorded was it.
            const Money unrecorded = state.paid - before - (paid.cash + paid.cheque + paid.card);
            if (unrecorded > Money()) {
                if (card > Money() && paid.card.IsZero()) taken.card += unrecorded;
                else if (cheque > Money() && paid.cheque.IsZero()) taken.cheque += unrecorded;
                else taken.cash += unrecorded;
            }
            // Still open: what is left is paid in cash and the receipt closed.
            const Money due = state.due > Money() ? state.due : Money();
            if (!NotePaidAfter(leftOpen_, state.paid, PaymentParts(due, Money(), Money()))) {
                *unnoted = true;
                return false;
            }
            const TrsPaid restPaid = PayInParts(due, Money(), Money());
            closed = restPaid.closed;
            if (!closed && !StatusAnswered()) {
                const TrsState after = ReadTrs();
                *lost = !after.answered;
                closed = after.answered && !after.open;
            }
            if (restPaid.all || closed) left = due;
        }
    }
    FpReceiptOutcome::Record(pay, taken, left, resumed ? before : Money());
    return closed;
}

}  // namespace vido
