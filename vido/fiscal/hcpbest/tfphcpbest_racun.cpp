// The fiscal receipt of the local XML service driver: the device articles brought up to
// the receipt, the receipt document, the device's total, the payment fitted to it and
// sent, told apart from a receipt the device never completed.
#include <QPointer>

#include <utility>

#include "platform/gui/app.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

using rt::Money;

constexpr long long kTestPlu = 32000;
// The device's error: a fiscal receipt is already started.
constexpr int kReceiptStarted = 31;

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

}  // namespace

FpArtikliUpkeep::Options TFpHcpBest::UpkeepOptions() {
    FpArtikliUpkeep::Options o;
    o.reserved = {kTestPlu};
    // A refused article keeps no number; the next one is still tried.
    o.stopAtRefusal = false;
    o.program = [this](const FpMirrorRow& row) {
        return Message(
            hcpbest::ArticleDocument(row.plu, row.naziv, row.tarifa, row.cena.Para(), 'N'));
    };
    o.reprice = [this](const FpMirrorRow& row) {
        return Message(
            hcpbest::ArticleDocument(row.plu, row.naziv, row.tarifa, row.cena.Para(), 'P'));
    };
    return o;
}

rt::Value TFpHcpBest::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    printed_ = FpPrinted::No;
    std::string stopped;
    std::string document;
    Money total;
    {
        FpProgress progress(owner);
        stopped = FpArtikliUpkeep(UpkeepOptions())
                      .Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                           BarOf(progress, &TFpProdaja::PBarCene));
        if (stopped.empty()) {
            const FpReceiptLines lines(dokId);
            stopped = lines.Stopped();
            TProgBar* bar = BarOf(progress, &TFpProdaja::PBarProd);
            TFpProdaja::Stage(bar, long(lines.Lines().size()));
            std::vector<hcpbest::ReceiptLine> sold;
            for (const FpLine& line : lines.Lines()) {
                TFpProdaja::Advance(bar, long(sold.size() + 1));
                sold.push_back({line.plu, line.cena, line.kol});
                total += Money::Times(line.kol, line.cena);
            }
            document = hcpbest::ReceiptDocument(sold);
        }
    }
    bool completed = false;
    // The window is gone before the receipt goes out.
    // The receipt goes as one document: one an earlier attempt left open on the device (its
    // reply lost, or the device says one is started) with this sale's total is this sale,
    // paid rather than refused again.
    auto heldOpen = [this, &total] {
        if (last_ != Sent::Lost && nErrFp != kReceiptStarted) return false;
        const BillState state = ReadBill();
        return state.answered && state.open && state.subtotal && *state.subtotal == total;
    };
    if (stopped.empty()) {
        const bool sent = Message(document, kReceiptStarted);
        // A receipt already started is settled here; its box only when it cannot be.
        const std::string refusal = std::exchange(refusal_, {});
        if (!sent && !heldOpen()) {
            if (!refusal.empty()) rt::MsgBox(refusal, "Greska");
            // A receipt whose reply was lost may stand open on the device.
            if (last_ == Sent::Lost) printed_.reset();
            rt::MsgBox("Neuspesno slanje racuna", "Greska");
        } else {
            bool lost = false;
            completed = PayReceipt(guard, pay, &lost);
            if (completed) printed_ = FpPrinted::Yes;
            else if (lost) printed_.reset();
            else printed_ = FpPrinted::Open;  // its payment refused, the receipt stands open
        }
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

bool TFpHcpBest::PayReceipt(const QPointer<QWidget>& owner, TType& pay, bool* lost) {
    const BillState state = ReadBill();
    if (!state.answered) rt::MsgBox("Informacija o stanju racuna nije dostupna.", "Paznja");
    // The device's total of the receipt is the amount due.
    if (state.open && state.subtotal) FpSetPayPart(pay, "Izn", *state.subtotal);
    FpPaymentFit(owner, pay);
    const Money cheque = FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac");
    if (Message(hcpbest::PaymentDocument(FpPayPart(pay, "Got"), cheque, FpPayPart(pay, "Kre"))))
        return true;
    bool completed = false;
    // A payment whose reply was lost is settled by asking the device, never by paying again.
    if (last_ == Sent::Lost)
        completed = FpReceiptOutcome::ClosedAfterAll(
            [this]() -> std::optional<bool> {
                const BillState after = ReadBill();
                if (!after.answered) return std::nullopt;
                return after.open;
            },
            kCloseAsks, lost);
    if (!completed) rt::MsgBox("Neuspesno placanje racuna", "Greska");
    return completed;
}

FpPrinted TFpHcpBest::Printed(long long, Money) {
    // What the last receipt left known is told once.
    if (const auto known = std::exchange(printed_, std::nullopt)) return *known;
    const BillState state = ReadBill();
    // Still open: not printed yet, closing it may. Closed, it may have been this receipt or
    // another.
    return state.answered && state.open ? FpPrinted::Open : FpPrinted::Unknown;
}

}  // namespace vido
