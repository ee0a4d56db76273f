// The fiscal receipt: the article mirror kept in the database alone (the device learns each
// article from its sale line), the header, the lines with their quantities split for the
// device, the amount the device registered, the payment checked against it, and the close,
// told apart from a receipt the device never completed. Beside it the open-receipt state,
// its close, and the non-fiscal text.
#include <QPointer>

#include <cmath>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/fiscal/posnet/tfpposnet.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

namespace {

using posnet::Reply;
using rt::Money;

// The day's totals ("$t") are kept per tax group.
constexpr std::size_t kTaxGroups = 9;
// How often a silent device is asked for the receipt state before it counts as unknown.
constexpr int kStateAsks = 3;

using fpstop::kNoAnswer;
using fpstop::kNotOpened;
constexpr const char* kForeignOpen =
    "Na fiskalnom uredjaju je otvoren racun koji ne pripada ovoj prodaji.\r\nRacun je ostao "
    "otvoren.";
using fpstop::kLineRefused;
using fpstop::kNotClosed;

Money Hundredths(double field) { return Money::FromPara(std::llround(field)); }

std::string CashierName() {
    auto part = [](const char* name) {
        const rt::Value v = SysUsr ? SysUsr->Get(name) : rt::Value();
        return rt::AllTrim(v.IsText() ? v.Text() : std::string());
    };
    return part("Ime") + " " + part("Prezime");
}

}  // namespace

std::optional<std::pair<bool, Money>> TFpPosNet::ReceiptState() {
    const Reply r = TrsInfo();
    if (!r.HasNumber(1)) return std::nullopt;
    const bool open = r.Number(1) == 1;
    return std::make_pair(open, open && r.HasNumber(3) ? Hundredths(r.Number(3)) : Money());
}

std::optional<std::pair<bool, Money>> TFpPosNet::AskedState() {
    for (int i = 0; i < kStateAsks; ++i)
        if (auto state = ReceiptState()) return state;
    return std::nullopt;
}

std::pair<bool, Money> TFpPosNet::RacunInfo() {
    const auto state = ReceiptState();
    if (!state || !state->first) return {false, Money()};
    // An open receipt without an amount is only left.
    if (state->second.IsZero()) {
        TrsExit();
        return {false, Money()};
    }
    return *state;
}

bool TFpPosNet::RacunPlati(Money amount) {
    // The end command without amounts pays whatever is open, in cash.
    return (amount.IsZero() ? TrsExit() : TrsEnd(Money(), Money(), Money())).Accepted();
}

long long TFpPosNet::ReceiptMark(const std::string&) {
    const Reply totals = GetTot();
    long long sum = 0;
    for (std::size_t n = 1; n <= kTaxGroups; ++n) {
        // A day's figures without all the groups tell nothing.
        if (!totals.HasNumber(n)) return -1;
        sum += std::llround(totals.Number(n));
    }
    return sum;
}

FpPrinted TFpPosNet::Printed(long long mark, rt::Money amount) {
    const auto state = ReceiptState();
    return FpPrintedByTakings(
        state ? std::optional<bool>(state->first) : std::nullopt, mark,
        [this] { return ReceiptMark({}); }, amount);
}

void TFpPosNet::Tekst(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    for (const std::string& line : lines) DocLine("left", "normal", DeviceText(line));
    DocEnd();
}

rt::Value TFpPosNet::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    {
        FpProgress progress(owner);
        auto bar = [&progress](TProgBar* TFpProdaja::*which) {
            return progress.get() ? progress.get()->*which : nullptr;
        };
        FpArtikliUpkeep::Options database;
        database.writeStt = false;
        stopped = FpArtikliUpkeep(database).Run(dokId, bar(&TFpProdaja::PBarArt),
                                                bar(&TFpProdaja::PBarCene));
        // Read before the receipt opens: a line without its article stops it here.
        const FpReceiptLines lines(dokId);
        if (stopped.empty()) stopped = lines.Stopped();
        if (stopped.empty()) stopped = OpenReceipt(dokId);
        if (stopped.empty()) stopped = SellLines(dokId, lines.Lines(), bar(&TFpProdaja::PBarProd));
    }
    if (stopped.empty()) stopped = PayReceipt(guard, pay, &completed);
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpPosNet::OpenReceipt(const std::string& dokId) {
    std::vector<std::pair<std::string, std::string>> header = {
        {CashierName(), "normal"}, {framed::DocNumberLine(dokId), "normal"}};
    SetAdv(header);
    const Reply opened = TrsHdr();
    if (opened.Accepted()) {
        openDokId_ = dokId;
        return "";
    }
    // An opening whose answer was lost may still have opened the receipt; after a refusal
    // an open receipt is not this sale's, unless this driver left it open for this sale
    // when it stopped: nothing of it is printed yet, so it is cancelled and begun again.
    const auto state = AskedState();
    if (!state) return kNoAnswer;
    if (!state->first) return kNotOpened;
    if (opened.kind != Reply::Kind::Refused) {
        openDokId_ = dokId;
        return "";
    }
    if (openDokId_ == dokId && TrsExit().Accepted() && TrsHdr().Accepted()) return "";
    return kForeignOpen;
}

std::string TFpPosNet::SellLines(const std::string& dokId, const std::vector<FpLine>& lines,
                                 TProgBar* bar) {
    TFpProdaja::Stage(bar, long(lines.size()));
    long row = 0;
    std::size_t sent = 0;
    for (const FpLine& line : lines) {
        TFpProdaja::Advance(bar, ++row);
        // The price the mirror holds, which the upkeep has just brought to the line's.
        for (double quantity : posnet::SplitQuantity(line.kol)) {
            const Reply sold = TrsLine(line.naziv, line.cena, quantity, line.tarifa, line.jm);
            if (sold.Accepted()) {
                NoteAcked(dokId, sent++,
                          FpAckedLine{line.plu, quantity, line.cena, std::size_t(row - 1)});
                continue;
            }
            return sold.kind == Reply::Kind::Refused ? kLineRefused : kNoAnswer;
        }
    }
    return "";
}

std::string TFpPosNet::PayReceipt(const QPointer<QWidget>& owner, TType& pay, bool* completed) {
    // The device's total is the amount due; without it the caller's amount stands.
    const Reply sub = TrsSub();
    if (sub.HasNumber(1)) FpSetPayPart(pay, "Izn", Hundredths(sub.Number(1)));
    FpPaymentFit(owner, pay);

    // The transfer goes with the cheque.
    FpReceiptOutcome::Taken taken{FpPayPart(pay, "Got"),
                                  FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                                  FpPayPart(pay, "Kre"), true};
    const bool ended = TrsEnd(taken.cash, taken.cheque, taken.card).Accepted();

    auto state = AskedState();
    if (!state) return kNoAnswer;
    Money rest;
    if (state->first) {
        // A payment the device did not confirm is not counted: the rest is paid in cash.
        if (!ended) taken = {};
        if (state->second.IsZero()) {
            TrsExit();
            return kNotClosed;
        }
        const Money due = FpPayPart(pay, "Izn") - taken.cash - taken.cheque - taken.card;
        rest = due > Money() ? due : Money();
        RacunPlati(state->second);
        state = AskedState();
        if (!state) return kNoAnswer;
        if (state->first) return kNotClosed;
    }
    *completed = true;
    openDokId_.clear();
    FpReceiptOutcome::Record(pay, taken, rest);
    return "";
}

}  // namespace vido
