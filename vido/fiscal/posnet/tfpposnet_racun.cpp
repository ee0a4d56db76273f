// The fiscal receipt: the article mirror kept in the database alone (the device learns each
// article from its sale line), the header, the lines with their quantities split for the
// device, the amount the device registered, the payment checked against it, and the close,
// told apart from a receipt the device never completed. Beside it the open-receipt state,
// its close, and the non-fiscal text.
#include <QPointer>

#include <cmath>
#include <utility>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpopenreceipt.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/fppaidparts.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/fiscal/posnet/tfpposnet.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

using posnet::Reply;
using rt::Money;

// The day's totals ("$t") are kept per tax group.
constexpr std::size_t kTaxGroups = 9;

using fpstop::kNotOpened;
constexpr const char* kForeignOpen =
    "Na fiskalnom uredjaju je otvoren racun koji ne pripada ovoj prodaji.\r\nRacun je ostao "
    "otvoren.";
using fpstop::kLineRefused;
using fpstop::kNotClosed;
using fpstop::kNoteFailed;
using fpstop::kOtherLines;

Money Hundredths(double field) { return Money::FromPara(std::llround(field)); }

std::string CashierName() {
    auto part = [](const char* name) {
        const rt::Value v = SysUsr ? SysUsr->Get(name) : rt::Value();
        return rt::AllTrim(v.IsText() ? v.Text() : std::string());
    };
    return part("Ime") + " " + part("Prezime");
}

}  // namespace

std::vector<TFpPosNet::SaleCommand> TFpPosNet::SaleCommands(const std::vector<FpLine>& lines) {
    std::vector<SaleCommand> commands;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const FpLine& l = lines[row];
        for (double part : posnet::SplitQuantity(l.kol))
            commands.push_back({row, l.plu, l.naziv, l.cena, part, l.tarifa, l.jm});
    }
    return commands;
}

std::optional<FpOwnReceipt> TFpPosNet::OwnReceipt(const PendingReceipt& note,
                                                  const std::vector<SaleCommand>& commands,
                                                  Money amount) {
    std::vector<FpAckedLine> lines;
    for (const SaleCommand& c : commands) lines.push_back(c.Acked());
    // The device tells the receipt's amount, not what it holds paid: a payment it took whole
    // closed the receipt.
    return FpOwnOpenReceipt(note, NotedPaid(note.dokid), lines, amount);
}

std::optional<PendingReceipt> TFpPosNet::Note(const std::string& dokId) {
    if (!SysPos) return std::nullopt;
    return LoadPending(SysPos->Get("Kli_Sifra").ToText(), dokId);
}

bool TFpPosNet::ResumeReceipt(const std::string& dokId) {
    const auto state = ReceiptState();
    if (!state || !state->first) return false;
    const std::optional<PendingReceipt> note = Note(dokId);
    // Lines changed since, or the device holds more or less than was sent.
    return note && OwnReceipt(*note, SaleCommands(FpReceiptLines(dokId).Lines()), state->second);
}

std::optional<std::pair<bool, Money>> TFpPosNet::ReceiptState() {
    const Reply r = TrsInfo();
    if (!r.HasNumber(1)) return std::nullopt;
    const bool open = r.Number(1) == 1;
    return std::make_pair(open, open && r.HasNumber(3) ? Hundredths(r.Number(3)) : Money());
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
    const SaleRoad road(*this);
    // A closing's first question gets the whole limit, whatever the last closing met.
    unanswered_ = false;
    const Reply totals = GetTot();
    if (unanswered_) return kMarkSilent;
    if (!totals.IsFields()) return kMarkUnread;
    long long sum = 0;
    for (std::size_t n = 1; n <= kTaxGroups; ++n) {
        // A day's figures without all the groups tell nothing.
        if (!totals.HasNumber(n)) return -1;
        sum += std::llround(totals.Number(n));
    }
    return sum;
}

FpLastReceipt TFpPosNet::LastReceipt(long long mark, rt::Money amount) {
    const SaleRoad road(*this);
    unanswered_ = false;
    const auto state = ReceiptState();
    return FpReceiptByTakings(
        FpOpenStateOf(state.has_value(), !unanswered_, state && state->first), mark,
        [this] { return ReceiptMark({}); }, amount);
}

void TFpPosNet::Tekst(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    for (const std::string& line : lines) DocLine("left", "normal", DeviceText(line));
    DocEnd();
}

rt::Value TFpPosNet::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    const SaleRoad road(*this);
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
        const std::vector<SaleCommand> commands = SaleCommands(lines.Lines());
        std::size_t held = 0;
        if (stopped.empty()) stopped = lines.Stopped();
        if (stopped.empty()) stopped = OpenReceipt(dokId, commands, &held);
        if (stopped.empty())
            stopped =
                SellLines(dokId, commands, held, bar(&TFpProdaja::PBarProd), lines.Lines().size());
    }
    if (stopped.empty()) stopped = PayReceipt(guard, dokId, pay, &completed);
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

std::string TFpPosNet::OpenReceipt(const std::string& dokId,
                                   const std::vector<SaleCommand>& commands, std::size_t* held) {
    const std::optional<PendingReceipt> note = Note(dokId);
    const bool resumed = note && note->opened;
    // A device that left the last command unanswered is asked its state, for seconds, before
    // anything of the sale goes to it.
    if (resumed || unanswered_) {
        const auto state = ReceiptState();
        if (!state) return fpstop::Silent(dokId);
        // The sale opened a receipt before: held open on the device, it is the sale's own,
        // also before any line reached it, and goes on after the lines it holds. It is never
        // voided here: "*x" is for a receipt without an amount only.
        if (resumed && state->first) {
            const std::optional<FpOwnReceipt> own = OwnReceipt(*note, commands, state->second);
            if (!own) return kOtherLines;
            *held = own->held;
            return "";
        }
    }
    // In the note before it goes: a receipt the device then holds open is this sale's.
    if (!NoteOpening(dokId)) return kNoteFailed;
    std::vector<std::pair<std::string, std::string>> header = {
        {CashierName(), "normal"}, {framed::DocNumberLine(dokId), "normal"}};
    SetAdv(header);
    // A device silent at the header gets nothing more: no receipt was opened.
    if (unanswered_) return fpstop::Silent(dokId);
    const Reply opened = TrsHdr();
    // An opening whose answer was lost may still have opened the receipt; after a refusal
    // an open receipt is another sale's.
    if (!opened.Accepted()) {
        const auto state = ReceiptState();
        if (!state) return fpstop::Silent(dokId);
        if (!state->first) return kNotOpened;
        if (opened.kind == Reply::Kind::Refused) return kForeignOpen;
    }
    return "";
}

std::string TFpPosNet::SellLines(const std::string& dokId, const std::vector<SaleCommand>& commands,
                                 std::size_t held, TProgBar* bar, std::size_t rows) {
    TFpProdaja::Stage(bar, long(rows));
    for (std::size_t i = held; i < commands.size(); ++i) {
        const SaleCommand& c = commands[i];
        TFpProdaja::Advance(bar, long(c.row + 1));
        // In the note before it goes: a stop or an end of the program after the device took
        // it still finds it there.
        if (!NoteSent(dokId, i, c.Acked())) return kNoteFailed;
        // The price the mirror holds, which the upkeep has just brought to the line's.
        const Reply sold = TrsLine(c.naziv, c.cena, c.kol, c.tarifa, c.jm);
        if (sold.kind == Reply::Kind::Refused) return kLineRefused;
        // Taken or not, the receipt's amount tells when the sale goes on; no payment has
        // gone, so it cannot have been finished.
        if (!sold.Accepted()) return fpstop::Silent(dokId);
        if (!NoteAcked(dokId, i, c.Acked())) return kNoteFailed;
    }
    return "";
}

std::string TFpPosNet::PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId,
                                  TType& pay, bool* completed) {
    // The device's total is the amount due; without it the caller's amount stands.
    const Reply sub = TrsSub();
    if (sub.HasNumber(1)) FpSetPayPart(pay, "Izn", Hundredths(sub.Number(1)));
    // Silent at the total: its state, asked for seconds, tells whether it still answers.
    else if (unanswered_ && !ReceiptState()) return fpstop::Silent(dokId);
    FpPaymentFit(owner, pay);

    // The transfer goes with the cheque.
    FpReceiptOutcome::Taken taken{FpPayPart(pay, "Got"),
                                  FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                                  FpPayPart(pay, "Kre"), true};
    // The parts, in the end command's order, are in the note before they go: a receipt
    // closed at the start after them is stored with what the device took.
    const std::vector<FpPaidPart> parts =
        FpPartsInOrder(taken.cash, taken.cheque, taken.card,
                       {FpPaidPart::Cash, FpPaidPart::Cheque, FpPaidPart::Card});
    if (!NotePaid(dokId, 0, parts)) return kNoteFailed;
    const bool ended = TrsEnd(taken.cash, taken.cheque, taken.card).Accepted();

    // One state query, of seconds when the end command went unanswered.
    auto state = ReceiptState();
    if (!state) return fpstop::Silent(dokId);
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
        // The rest too is in the note before it goes, after the parts the device took.
        if (rest > Money() &&
            !NotePaid(dokId, ended ? parts.size() : 0, {{FpPaidPart::Cash, rest}}))
            return kNoteFailed;
        RacunPlati(state->second);
        state = ReceiptState();
        if (!state) return fpstop::Silent(dokId);
        if (state->first) return kNotClosed;
    }
    *completed = true;
    FpReceiptOutcome::Record(pay, taken, rest);
    // The parts the device did not take were paid in cash: the buyer pays that now.
    if (!ended && rest > Money()) FpTellPaidInCash(parts, FpPayPart(pay, "Got"));
    return "";
}

}  // namespace vido
