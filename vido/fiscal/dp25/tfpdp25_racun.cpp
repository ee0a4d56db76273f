// The fiscal receipt: the device's articles brought up to the receipt, the receipt opened
// (or this sale's own taken on) and its lines sold while paper is there; the payment is the
// framed printers' (TFpGaleb::PayReceipt) with this printer's payment commands.
#include <QPointer>

#include <optional>
#include <vector>

#include "platform/gui/app.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/dp25/dp25commands.h"
#include "vido/fiscal/dp25/tfpdp25.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpgrowth.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fpopenreceipt.h"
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

}  // namespace

std::vector<FpAckedLine> TFpDp25::SoldAs(const std::vector<FpLine>& lines) const {
    return FpSaleLines(lines);
}

std::string TFpDp25::PartData(const FpPaidPart& part) const {
    const char letter = part.kind == FpPaidPart::Card     ? 'D'
                        : part.kind == FpPaidPart::Cheque ? 'C'
                                                          : 'P';
    return dp25::PaymentData(letter, part.amount);
}

std::pair<bool, rt::Money> TFpDp25::RacunInfo() { return TrsInfo(); }

bool TFpDp25::RacunPlati(rt::Money amount) { return TrsEnd(amount, Money(), Money()); }

void TFpDp25::AwaitPaper() {
    rt::EveryBox wait;  // each round's paper box is the cashier's wait, not a repeat
    while (ProvPapir()) {
    }
}

rt::Value TFpDp25::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    const SilenceToldByStop hush(*this);
    // The device's receipt is asked about first: opening another, or programming articles
    // into a device holding a receipt, is a command it must refuse. One it holds open is
    // this sale's only as its note tells.
    const TrsState start = ReadTrs();
    std::optional<FpOwnReceipt> own = FpOwnReceipt{};
    if (!start.answered) stopped = fpstop::Silent(dokId);
    else if (start.open && !(own = OwnReceipt(dokId, start))) stopped = fpstop::kOtherOpen;
    if (stopped.empty()) {
        FpProgress progress(owner);
        if (!start.open) {
            FpArtikliUpkeep::Options options = UpkeepOptions();
            // A refused article keeps no number and the next one takes it.
            options.stopAtRefusal = false;
            FpArtikliUpkeep(options).Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                         BarOf(progress, &TFpProdaja::PBarCene));
        }
        stopped = SellReceipt(dokId, start, own->held, BarOf(progress, &TFpProdaja::PBarProd));
    }
    if (stopped.empty()) stopped = PayReceipt(guard, dokId, pay, *own, &completed);
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpDp25::SellReceipt(const std::string& dokId, const TrsState& start, std::size_t held,
                                 TProgBar* bar) {
    const FpReceiptLines lines(dokId);
    // A line without a device number would leave the receipt short of it.
    if (std::string stopped = lines.Stopped(); !stopped.empty()) return stopped;
    TFpProdaja::Stage(bar, long(lines.Lines().size()));
    const std::vector<FpLine>& sale = lines.Lines();
    const std::vector<FpAckedLine> acked = FpSaleLines(sale);
    if (!start.open) {
        AwaitPaper();
        // Written ahead: a receipt the device then holds open is this sale's, empty or not.
        if (!NoteOpening(dokId)) return fpstop::kNoteFailed;
        // An opening whose reply was lost may have opened the receipt all the same.
        if (!TrsHdr()) {
            const TrsState open = ReadTrs();
            if (!open.answered) return fpstop::Silent(dokId);
            if (!open.open) return fpstop::kNotOpened;
        }
    }
    Money onDevice;
    for (std::size_t row = 0; row < held; ++row) onDevice += acked[row].Amount();
    for (std::size_t row = held; row < sale.size(); ++row) {
        AwaitPaper();
        TFpProdaja::Advance(bar, long(row + 1));
        // Written ahead: a line goes to the device only once the note says it went.
        if (!NoteSent(dokId, row, acked[row])) return fpstop::kNoteFailed;
        const Money before = onDevice;
        onDevice += acked[row].Amount();
        const std::string data = dp25::SaleLineData(sale[row].plu, sale[row].kol);
        if (data.empty() || !Quietly("52", data)) {
            // A line whose reply was lost may have been taken: the receipt's amount tells. A
            // refused one stops the receipt, which is never closed short of a line. No payment
            // has gone while lines still go: the receipt cannot have been finished.
            const TrsState after = ReadTrs();
            if (!after.answered) return fpstop::Silent(dokId);
            if (FpTookByGrowth(before, acked[row].Amount(), after.total) != FpTook::Yes)
                return fpstop::kLineRefused;
        }
        if (!NoteAcked(dokId, row, acked[row])) return fpstop::kNoteFailed;
    }
    return "";
}

}  // namespace vido
