// The fiscal receipt: the device's articles brought up to the receipt, the header, the
// lines, the amount the device reports, the payment checked and corrected against it, and
// the payment and closing, told apart from a receipt the device never completed.
#include <QPointer>

#include <algorithm>
#include <optional>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpracunsql.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

namespace {

using rt::Money;

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

constexpr const char* kStaysOpen = ".\r\nRacun je ostao otvoren.";
using fpstop::kLineRefused;
using fpstop::kNotClosed;
using fpstop::kNotOpened;
using fpstop::kOtherOpen;

}  // namespace

std::vector<FpPaidPart> TFpGaleb::PaidParts(Money cash, Money cheque, Money card) const {
    std::vector<FpPaidPart> parts;
    for (const framed::PaymentCommand& p : Payments(cash, cheque, card))
        parts.push_back({p.kind == 'D'   ? FpPaidPart::Card
                         : p.kind == 'C' ? FpPaidPart::Cheque
                                         : FpPaidPart::Cash,
                         p.amount});
    return parts;
}

std::string TFpGaleb::PartData(const FpPaidPart& part) const {
    const Money m = part.amount;
    return Payments(part.kind == FpPaidPart::Cash ? m : Money(),
                    part.kind == FpPaidPart::Cheque ? m : Money(),
                    part.kind == FpPaidPart::Card ? m : Money())
        .front()
        .data;
}

std::pair<bool, rt::Money> TFpGaleb::RacunInfo() { return TrsInfo(); }

// A rest already overpaid is not paid back: only the close is sent.
bool TFpGaleb::RacunPlati(rt::Money amount) { return TrsEnd(amount > Money() ? amount : Money()); }

long long TFpGaleb::ReceiptMark(const std::string&) {
    // The closing tells a silent device once, with what happens to the sale.
    const SilenceToldByStop hush(*this);
    if (!Message("110")) return Refused() ? kMarkUnread : kMarkSilent;
    rt::Array f = Extract("NNNNNN");
    const framed::DaySumFields& s = profile_.daySums;
    if (f.size() < 5) return -1;
    auto field = [&f](int n) {
        return n >= 1 && std::size_t(n) <= f.size() ? framed::FromHundredths(f[std::size_t(n - 1)])
                                                    : Money();
    };
    return (field(s.cash) + field(s.cheque) + field(s.card)).Para();
}

FpLastReceipt TFpGaleb::LastReceipt(long long mark, rt::Money amount) {
    // A silent device is told by the settlement, once.
    const SilenceToldByStop hush(*this);
    const TrsState state = ReadTrs();
    return FpReceiptByTakings(
        FpOpenStateOf(state.answered, state.refused, state.open), mark,
        [this] { return ReceiptMark({}); }, amount);
}

rt::Value TFpGaleb::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    const SilenceToldByStop hush(*this);
    const TrsState start = ReadTrs();
    // A receipt the device holds open is this sale's only as its note tells.
    std::optional<FpOwnReceipt> own = FpOwnReceipt{};
    if (!start.answered) {
        // A device that answers with an error (no paper) says which.
        stopped = nError == 51 ? "Fiskalni uredjaj javlja gresku: " + ErrMsg() + kStaysOpen
                               : fpstop::Silent(dokId);
    } else if (start.open && !(own = OwnReceipt(dokId, start))) {
        stopped = kOtherOpen;
    } else {
        {
            FpProgress progress(owner);
            if (!start.open) stopped = Begin(dokId, progress);
            if (stopped.empty())
                stopped = SellLines(dokId, own->held, start.open ? start.total : Money(),
                                    BarOf(progress, &TFpProdaja::PBarProd));
        }
        if (stopped.empty()) stopped = PayReceipt(guard, dokId, pay, *own, &completed);
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpGaleb::Begin(const std::string& dokId, const FpProgress& progress) {
    const std::string stopped = FpArtikliUpkeep(UpkeepOptions())
                                    .Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                         BarOf(progress, &TFpProdaja::PBarCene));
    if (!stopped.empty()) return stopped;
    SetAdv({CashierLine(), framed::DocNumberLine(dokId)});
    // Written ahead: a receipt the device then holds open is this sale's, empty or not.
    if (!NoteOpening(dokId)) return fpstop::kNoteFailed;
    if (TrsHdr()) return "";
    // An opening whose answer was lost may still have opened the receipt; a device that
    // does not answer the state either gets nothing more.
    const TrsState opened = ReadTrs();
    if (!opened.answered) return fpstop::Silent(dokId);
    return opened.open ? "" : kNotOpened;
}

std::string TFpGaleb::CashierLine() {
    auto part = [this](const char* name, const std::string& caseMode) {
        rt::Value v = SysUsr ? SysUsr->Get(name) : rt::Value();
        return FormatTxt(rt::AllTrim(v.IsText() ? v.Text() : std::string()), framed::kCp852,
                         CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, caseMode);
    };
    return part("Ime", "F") + " " + part("Prezime", profile_.surnameCase);
}

FpArtikliUpkeep::Options TFpGaleb::UpkeepOptions() {
    FpArtikliUpkeep::Options o;
    o.reserved = {profile_.testPlu};
    o.reserved.insert(o.reserved.end(), profile_.alsoReserved.begin(), profile_.alsoReserved.end());
    o.program = [this](const FpMirrorRow& row) -> FpProgrammed {
        nError = 0;  // an article not sent at all leaves no exchange to judge
        if (PluAdd(row.plu, row.naziv, row.jm, row.tarifa, row.cena)) return FpProgrammed::Taken;
        return StatusAnswered() ? FpProgrammed::Refused : FpProgrammed::Lost;
    };
    o.reprice = [this](const FpMirrorRow& row) { return PluPrc(row.plu, row.cena); };
    o.readBack = [this](long long plu) { return HeldArticle(plu); };
    return o;
}

FpHeldArticle TFpGaleb::HeldArticle(long long plu) {
    const rt::Value held = PluGet(plu);
    FpHeldArticle article;
    if (held.Size() >= 4) {
        // The name second, the price last, in every model's record.
        article.state = FpHeldArticle::Present;
        article.naziv = rt::AllTrim(held[2].ToText());
        article.cena = rt::Money::FromValue(held[held.Size()]);
    } else {
        article.state = StatusAnswered() ? FpHeldArticle::Absent : FpHeldArticle::Unknown;
    }
    return article;
}

std::string TFpGaleb::SellLines(const std::string& dokId, std::size_t held, Money onDevice,
                                TProgBar* bar) {
    const FpReceiptLines lines(dokId);
    if (std::string stopped = lines.Stopped(); !stopped.empty()) return stopped;
    const std::vector<SaleCommand> commands = SaleCommands(lines.Lines());
    TFpProdaja::Stage(bar, long(commands.size()));
    for (std::size_t i = held; i < commands.size(); ++i) {
        TFpProdaja::Advance(bar, long(i + 1));
        // Written ahead: a command the note does not hold is never sent.
        if (!NoteSent(dokId, i, commands[i].acked)) return fpstop::kNoteFailed;
        bool lost = false;
        const Money step = commands[i].acked.Amount();
        auto took = [onDevice, step](const TrsState& s) {
            return FpTookByGrowth(onDevice, step, s.total);
        };
        if (!Carried("52", commands[i].data, took, &lost))
            return lost ? fpstop::Silent(dokId) : kLineRefused;
        // The sent record covers the command: a lost acknowledgement only stops what follows.
        if (!NoteAcked(dokId, i, commands[i].acked)) return fpstop::kNoteFailed;
        onDevice += step;
    }
    return "";
}

std::string TFpGaleb::PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId,
                                 TType& pay, const FpOwnReceipt& own, bool* completed) {
    TrsState state = ReadTrs();
    if (!state.answered) return fpstop::Silent(dokId);
    if (!state.open) return kNotOpened;
    // The device's amount of the whole receipt is the amount due.
    FpSetPayPart(pay, "Izn", state.total);
    // A payment begun goes on with the recorded parts: the cashier's record is not paid.
    if (own.taken.empty()) FpPaymentFit(owner, pay);
    ReadyToPay();
    bool lost = false, unnoted = false;
    *completed = Settle(dokId, pay, state, own, &lost, &unnoted);
    if (*completed) return "";
    if (unnoted) return fpstop::kNoteFailed;
    return lost ? fpstop::Silent(dokId) : kNotClosed;
}

bool TFpGaleb::Carried(const std::string& command, const std::string& data,
                       const std::function<FpTook(const TrsState&)>& took, bool* lost) {
    // A refusal was carried out as nothing; any other failure is asked about, and a request
    // the device shows it did not take is sent once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Quietly(command, data)) return true;
        if (nError == 51) return false;
        TrsState state = ReadTrs();
        if (!state.answered || !state.open) {
            *lost = !state.answered;
            return false;
        }
        const FpTook verdict = took(state);
        if (verdict != FpTook::No) return verdict == FpTook::Yes;
    }
    return false;
}

bool TFpGaleb::Quietly(const std::string& command, const std::string& data) {
    const SilenceToldByStop hush(*this);
    return Message(command, data);
}

TFpGaleb::TrsPaid TFpGaleb::PayParts(const std::string& dokId, std::size_t from,
                                     const std::vector<FpPaidPart>& parts, Money paidBefore,
                                     bool* lost) {
    TrsPaid paid;
    // Each part is in the note before it goes: a receipt closed at the start after some of
    // them is stored with what the device took.
    if (!parts.empty() && !NotePaid(dokId, from, parts)) {
        paid.unnoted = true;
        return paid;
    }
    Money sent = paidBefore;
    for (const FpPaidPart& p : parts) {
        auto took = [sent, p](const TrsState& s) { return FpTookByGrowth(sent, p.amount, s.paid); };
        if (!Carried("53", PartData(p), took, lost)) return paid;
        (p.kind == FpPaidPart::Card     ? paid.card
         : p.kind == FpPaidPart::Cheque ? paid.cheque
                                        : paid.cash) += p.amount;
        sent += p.amount;
        ++paid.parts;
    }
    paid.all = true;
    return paid;
}

bool TFpGaleb::Settle(const std::string& dokId, TType& pay, const TrsState& before,
                      const FpOwnReceipt& own, bool* lost, bool* unnoted) {
    // A payment the device has begun (in this run or one before it) pays only what is still
    // due, with what the note recorded; a new one pays the cashier's record.
    const bool begun = !own.taken.empty();
    const std::vector<FpPaidPart> parts =
        begun ? FpReceiptOutcome::StillToPay(own.left, before.due)
              : PaidParts(FpPayPart(pay, "Got"), FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                          FpPayPart(pay, "Kre"));
    const TrsPaid paid = PayParts(dokId, own.taken.size(), parts, before.paid, lost);
    *unnoted = paid.unnoted;
    if (*lost || *unnoted) return false;
    Money sent;
    for (const FpPaidPart& p : parts) sent += p.amount;
    // Every part taken and the due covered: the close follows. Otherwise what is still open
    // is paid in cash; an overpaid rest is the change, not a payment.
    TrsState state = before;
    state.due = Money();
    if (!paid.all || sent < before.due) state = ReadTrs();
    if (!state.answered) {
        *lost = true;
        return false;
    }
    Money rest;
    if (state.open && state.due > Money()) {
        const Money paidBefore = state.paid, step = state.due;
        // Recorded after the parts the device took (this run's, or a run's before it).
        if (!NotePaidAfter(dokId, paidBefore, {{FpPaidPart::Cash, step}})) {
            *unnoted = true;
            return false;
        }
        if (!Carried(
                "53", PartData({FpPaidPart::Cash, step}),
                [paidBefore, step](const TrsState& s) {
                    return FpTookByGrowth(paidBefore, step, s.paid);
                },
                lost))
            return false;
        rest = step;
    }
    bool completed = !state.open;
    // A close whose answer was lost is settled by asking the device, never by printing again.
    if (state.open && !Quietly("56")) {
        completed = FpReceiptOutcome::ClosedAfterAll(
            [this]() -> std::optional<bool> {
                const TrsState after = ReadTrs();
                if (!after.answered) return std::nullopt;
                return after.open;
            },
            kCloseAsks, lost);
    } else if (state.open) {
        completed = true;
    }
    // The record says what the device took: the parts it accepted, those it had taken
    // before as they went, and the rest in cash.
    FpReceiptOutcome::Taken taken = FpReceiptOutcome::Taken::Of(own.taken);
    taken.Add({FpPaidPart::Cash, paid.cash});
    taken.Add({FpPaidPart::Cheque, paid.cheque});
    taken.Add({FpPaidPart::Card, paid.card});
    taken.all = paid.all && !begun;
    FpReceiptOutcome::Record(pay, taken, rest);
    // The part the device refused (those after it never went) was paid in cash: the buyer
    // pays that now, not by card.
    if (completed && !paid.all && rest > Money() && paid.parts < parts.size())
        FpTellPaidInCash({parts[paid.parts]}, FpPayPart(pay, "Got"));
    return completed;
}

}  // namespace vido
