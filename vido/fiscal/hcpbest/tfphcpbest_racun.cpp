// The fiscal receipt of the local XML service driver: the device articles brought up to
// the receipt, the receipt document, the device's total, the payment fitted to it and
// sent, told apart from a receipt the device never completed.
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gui/app.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpdokmark.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

namespace {

using rt::Money;

constexpr long long kTestPlu = 32000;
// The device's error: an article under that number exists already.
constexpr int kArticleExists = 10;

// A whole number the service wrote as text; -1 for one no article number or price can be.
long long WholeOf(const std::string& text) {
    const double n = rt::ParseNumber(text).value();
    return std::isfinite(n) && n >= 0 && n < 1e12 ? std::llround(n) : -1;
}

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

}  // namespace

FpArtikliUpkeep::Options TFpHcpBest::UpkeepOptions() {
    FpArtikliUpkeep::Options o;
    o.reserved = {kTestPlu};
    // A refused article keeps no number; the next one is still tried.
    o.stopAtRefusal = false;
    o.program = [this](const FpMirrorRow& row) -> FpProgrammed {
        // "Exists" is settled by reading the number back: no box for it.
        if (Message(hcpbest::ArticleDocument(row.plu, row.naziv, row.tarifa, row.cena.Para(), 'N'),
                    kArticleExists))
            return FpProgrammed::Taken;
        if (last_ == Sent::Lost) return FpProgrammed::Lost;
        return last_ == Sent::Refused && nErrFp == kArticleExists ? FpProgrammed::Exists
                                                                  : FpProgrammed::Refused;
    };
    o.readBack = [this](long long plu) { return HeldArticle(plu); };
    o.reprice = [this](const FpMirrorRow& row) {
        return Message(
            hcpbest::ArticleDocument(row.plu, row.naziv, row.tarifa, row.cena.Para(), 'P'));
    };
    return o;
}

rt::Value TFpHcpBest::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    QPointer<QWidget> guard = owner;
    std::string stopped;
    std::vector<FpAckedLine> sale;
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
            TFpProdaja::Advance(bar, long(lines.Lines().size()));
            sale = FpSaleLines(lines.Lines());
        }
    }
    bool completed = false;
    // The window is gone before the receipt goes out.
    if (stopped.empty()) stopped = OpenReceipt(dokId, sale);
    if (stopped.empty()) stopped = PayReceipt(guard, dokId, pay, sale, &completed);
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

FpHeldArticle TFpHcpBest::HeldArticle(long long plu) {
    FpHeldArticle article;
    if (!Message(hcpbest::CommandDocument("ARTIKLI"))) return article;
    article.state = FpHeldArticle::Absent;
    for (const hcpbest::XmlRow& r : ReadTagAttr2("ARTICAL", {"PLU", "DESC", "PRC"})) {
        if (WholeOf(r[0]) != plu) continue;
        article.state = FpHeldArticle::Present;
        article.naziv = r[1];
        article.cena = Money::FromPara(std::max(WholeOf(r[2]), 0LL));
        break;
    }
    return article;
}

std::string TFpHcpBest::PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId,
                                   TType& pay, const std::vector<FpAckedLine>& sale,
                                   bool* completed) {
    // A silent service: the sale's stop tells it, with what happens to the sale.
    const BillState state = ReadBill({0, true});
    if (!state.answered) return fpstop::Silent(dokId);
    // A payment goes only to a receipt the service holds open with this sale's total.
    if (!state.open) return fpstop::kNotOpened;
    if (!state.subtotal || *state.subtotal != AmountOf(sale)) return NotThisSale({}, sale, state);
    // The device's total of the receipt is the amount due.
    FpSetPayPart(pay, "Izn", *state.subtotal);
    FpPaymentFit(owner, pay);
    const std::vector<FpPaidPart> parts =
        hcpbest::PaymentParts(FpPayPart(pay, "Got"), FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                              FpPayPart(pay, "Kre"));
    // Recorded before it goes: only a recorded payment can have finished the receipt.
    if (!NotePaid(dokId, 0, parts)) return fpstop::kNoteFailed;
    const bool answered = Message(
        hcpbest::PaymentDocument(parts), 0,
        {.waitMs = hcpbest::PaymentWait(), .silenceTold = true, .settleMs = hcpbest::SettleWait()});
    // Refused, or answered "no receipt started" (the service's receipt gone unprinted): it took
    // nothing and its record goes. A record left only makes the receipt asked about.
    if ((answered && notStarted_) || last_ == Sent::Refused) (void)NotePaid(dokId, 0, {});
    if (answered && !notStarted_) {
        *completed = true;
        return "";
    }
    if (answered) {
        rt::MsgBox("Neuspesno placanje racuna", "Greska");
        return fpstop::kNotOpened;
    }
    // A payment whose reply was lost is settled by one short state query, never by paying
    // again: a receipt the service no longer holds was finished; still silent, it may be.
    if (last_ == Sent::Lost) {
        const BillState after = ReadBill(Settling());
        if (!after.answered) return fpstop::Silent(dokId);
        *completed = !after.open;
        return after.open ? fpstop::kNotClosed : "";
    }
    rt::MsgBox("Neuspesno placanje racuna", "Greska");
    return "";
}

long long TFpHcpBest::ReceiptMark(const std::string& dokId) { return FpDokMark(dokId); }

FpLastReceipt TFpHcpBest::LastReceipt(long long mark, Money) {
    // A silence is the settlement's to tell: no box of the driver's for it.
    const BillState state = ReadBill({0, true});
    if (!state.answered && !state.refused) return {FpPrinted::Silent};
    // Still open: not printed yet, closing it may.
    if (state.open) return {FpPrinted::Open};
    // The service's own answer to the sale's document: it began no receipt of it.
    if (state.answered && !refusedDok_.empty() && FpMarkDokId(mark) == refusedDok_)
        return {FpPrinted::No, Money()};
    // The service keeps no figure of the receipts it finished: one it no longer holds may have
    // been finished by its payment, by the start-up's close or on the device's own keys, or
    // never. Only the paper tells (a state it refused to give tells nothing either).
    return {FpPrinted::Unknown};
}

}  // namespace vido
