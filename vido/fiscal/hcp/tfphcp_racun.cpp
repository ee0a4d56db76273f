// The fiscal receipt: the device's articles brought up to the receipt, the header, the
// lines, the amount the device reports, the payment fitted to it and paid. The device has
// no closing command: the receipt is done when the device no longer reports it open.
#include <QPointer>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpgrowth.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/hcp/tfphcp.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

namespace {

using rt::Money;

// The device's number of its own test article, never given to an article of the program.
constexpr long long kTestPlu = 65000;
// The device's refusal of a new article under a number it holds.
constexpr int kDeviceError = 51;
constexpr int kArticleExists = 10;
// State queries before a silent device is given up.
constexpr int kStateAsks = 3;

using fpstop::kNoAnswer;
constexpr const char* kSilent = "Fiskalni uredjaj se ne odaziva.\r\nRacun je ostao otvoren.";
constexpr const char* kAlreadyOpen =
    "Na fiskalnom uredjaju je vec otvoren racun; stavke nisu poslate.\r\nRacun je ostao "
    "otvoren.";
constexpr const char* kNoLines =
    "Fiskalni uredjaj nije prihvatio nijednu stavku racuna.\r\nRacun je ostao otvoren.";
using fpstop::kLineRefused;
using fpstop::kNotClosed;
using fpstop::kNoteFailed;

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

std::string Member(const std::shared_ptr<TType>& record, const char* name) {
    rt::Value v = record ? record->Get(name) : rt::Value();
    return v.IsText() ? rt::AllTrim(v.Text()) : std::string();
}

// The record's parts above 0 in the order the device is paid (cash, card, cheque).
std::vector<FpPaidPart> PartsSent(Money cash, Money cheque, Money card) {
    std::vector<FpPaidPart> parts;
    for (auto [amount, kind] :
         {std::pair{cash, FpPaidPart::Cash}, std::pair{card, FpPaidPart::Card},
          std::pair{cheque, FpPaidPart::Cheque}})
        if (amount > Money()) parts.push_back({kind, amount});
    return parts;
}

// The parts the device holds once it has taken `paid`, in the order they were sent; count
// receives how many.
FpReceiptOutcome::Taken PartsTaken(const std::vector<FpPaidPart>& parts, Money paid,
                                   std::size_t* count) {
    FpReceiptOutcome::Taken taken;
    Money sum;
    for (*count = 0; *count < parts.size(); ++*count) {
        const FpPaidPart& part = parts[*count];
        if (sum + part.amount > paid) break;
        sum += part.amount;
        (part.kind == FpPaidPart::Card     ? taken.card
         : part.kind == FpPaidPart::Cheque ? taken.cheque
                                           : taken.cash) = part.amount;
    }
    return taken;
}

}  // namespace

bool TFpHcp::ResumeReceipt(const std::string& dokId) {
    const TrsState state = ReadTrs();
    if (!state.answered || !state.open ||
        !HeldCommands(dokId, state, SaleCommands(FpReceiptLines(dokId).Lines())))
        return false;
    openDokId_ = dokId;
    return true;
}

std::vector<TFpHcp::SaleCommand> TFpHcp::SaleCommands(const std::vector<FpLine>& sale) const {
    std::vector<SaleCommand> commands;
    for (std::size_t row = 0; row < sale.size(); ++row)
        for (long long part : SaleParts(sale[row].kol))
            commands.push_back(
                {row, part, FpAckedLine{sale[row].plu, double(part) / 1000, sale[row].cena, row}});
    return commands;
}

std::optional<std::size_t> TFpHcp::HeldCommands(const std::string& dokId, const TrsState& state,
                                                const std::vector<SaleCommand>& commands) const {
    if (payBegun_) return std::nullopt;
    std::vector<FpAckedLine> sale;
    for (const SaleCommand& c : commands) sale.push_back(c.acked);
    // The device's amount due picks the one beginning of the sent commands whose amount it is.
    return FpHeldLines(NotedSent(dokId), sale, state.due, -1, NotedAcked(dokId).size());
}

std::pair<bool, rt::Money> TFpHcp::RacunInfo() { return TrsInfo(); }

bool TFpHcp::RacunPlati(rt::Money amount) { return TrsEnd(amount, Money(), Money()); }

FpPrinted TFpHcp::Printed(long long mark, rt::Money amount) {
    const TrsState state = ReadTrs();
    return FpPrintedByTakings(
        state.answered ? std::optional<bool>(state.open) : std::nullopt, mark,
        [this] { return ReceiptMark({}); }, amount);
}

void TFpHcp::Tekst(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size()) DocLine(rt::AllTrim(lines[i]));
        else DocEnd(rt::AllTrim(lines[i]));
    }
}

rt::Value TFpHcp::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped = SellReceipt(owner, dokId);
    if (stopped.empty()) stopped = SettleReceipt(guard, dokId, pay, &completed);
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, completed, stopped);
}

FpArtikliUpkeep::Options TFpHcp::ArticleOptions() {
    FpArtikliUpkeep::Options o;
    o.reserved = {kTestPlu};
    // A refused article keeps the next number free for the one after it.
    o.stopAtRefusal = false;
    o.program = [this](const FpMirrorRow& row) -> FpProgrammed {
        if (PluAdd(row.plu, row.naziv, row.jm, row.tarifa, row.cena)) return FpProgrammed::Taken;
        if (nError == kDeviceError && nErrSub == kArticleExists) return FpProgrammed::Exists;
        return Answered() ? FpProgrammed::Refused : FpProgrammed::Lost;
    };
    o.reprice = [this](const FpMirrorRow& row) { return PluPrc(row.plu, row.cena); };
    o.readBack = [this](long long plu) {
        const rt::Value held = PluGet(plu);
        FpHeldArticle article;
        if (held.Size() >= 4) {
            article.state = FpHeldArticle::Present;
            article.naziv = rt::AllTrim(held[2].ToText());
            article.cena = rt::Money::FromValue(held[4]);
        } else {
            article.state = Answered() ? FpHeldArticle::Absent : FpHeldArticle::Unknown;
        }
        return article;
    };
    return o;
}

TFpHcp::TrsState TFpHcp::AskTrs() {
    TrsState state = ReadTrs();
    for (int ask = 1; ask < kStateAsks && !state.answered; ++ask) state = ReadTrs();
    return state;
}

std::string TFpHcp::SellReceipt(QWidget* owner, const std::string& dokId) {
    const TrsState start = ReadTrs();
    if (!start.answered) return kSilent;
    // A receipt left open goes on only when it is this document's, begun here or taken on at
    // the start, and holds its first lines: lines sent onto any other would print on it.
    if (start.open && (openDokId_ != dokId ||
                       !HeldCommands(dokId, start, SaleCommands(FpReceiptLines(dokId).Lines()))))
        return kAlreadyOpen;
    FpProgress progress(owner);
    std::string stopped = FpArtikliUpkeep(ArticleOptions())
                              .Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                   BarOf(progress, &TFpProdaja::PBarCene));
    if (!stopped.empty()) return stopped;
    const FpReceiptLines lines(dokId);
    if (stopped = lines.Stopped(); !stopped.empty()) return stopped;

    const std::vector<SaleCommand> commands = SaleCommands(lines.Lines());
    std::size_t held = 0;
    if (start.open) {
        // Asked again with the prices the upkeep left in the mirror.
        const std::optional<std::size_t> taken = HeldCommands(dokId, start, commands);
        if (!taken) return kAlreadyOpen;
        held = *taken;
    } else {
        openDokId_ = dokId;
        payBegun_ = false;
        // The header prints as the receipt begins; an open receipt has had it.
        std::vector<hcp::HeaderLine> header = {
            {Member(SysUsr, "Ime") + " " + Member(SysUsr, "Prezime"), "normal"},
            {framed::DocNumberLine(dokId), "normal"}};
        SetAdv(header);
        TrsHdr();
    }
    return SellFrom(dokId, held, lines.Lines(), commands, BarOf(progress, &TFpProdaja::PBarProd));
}

std::string TFpHcp::SellFrom(const std::string& dokId, std::size_t next,
                             const std::vector<FpLine>& sale,
                             const std::vector<SaleCommand>& commands, TProgBar* bar) {
    TFpProdaja::Stage(bar, long(sale.size()));
    // A line the device holds in part goes on with its remaining commands.
    for (; next < commands.size(); ++next) {
        const SaleCommand& c = commands[next];
        const FpLine& line = sale[c.line];
        TFpProdaja::Advance(bar, long(c.line + 1));
        // Paid past a refused line, the device's receipt would lack what the sale stores.
        if (NegativeRefused("30", line.plu, line.kol)) return kLineRefused;
        // In the note before it goes: a stop or an end of the program after the device took
        // it still finds it there.
        if (!NoteSent(dokId, next, c.acked)) return kNoteFailed;
        if (!SellLine(line, c.thousandths)) {
            // One state query: whether the device took the line although its reply was lost
            // (its amount due grew by the line's), and whether it answers at all. The receipt
            // stops either way.
            const TrsState state = ReadTrs();
            if (LineTaken(state, commands, next) && !NoteAcked(dokId, next, c.acked))
                return kNoteFailed;
            return state.answered ? kLineRefused : kNoAnswer;
        }
        if (!NoteAcked(dokId, next, c.acked)) return kNoteFailed;
    }
    return "";
}

bool TFpHcp::LineTaken(const TrsState& state, const std::vector<SaleCommand>& commands,
                       std::size_t sent) const {
    Money before;
    for (std::size_t i = 0; i < sent; ++i) before += commands[i].acked.Amount();
    return state.answered && state.open && !payBegun_ &&
           FpTookByGrowth(before, commands[sent].acked.Amount(), state.due) == FpTook::Yes;
}

std::string TFpHcp::SettleReceipt(const QPointer<QWidget>& owner, const std::string& dokId,
                                  TType& pay, bool* completed) {
    // The device's total is the amount due; without an answer the program's stays.
    const TrsState lines = ReadTrs();
    // No receipt after the lines: the device took none of them, there is nothing to pay.
    if (lines.answered && !lines.open) return kNoLines;
    if (lines.answered) FpSetPayPart(pay, "Izn", lines.due);
    FpPaymentFit(owner, pay);

    const Money cash = FpPayPart(pay, "Got"), card = FpPayPart(pay, "Kre");
    const Money cheque = FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac");
    // Each part is in the note before it goes: a receipt closed at the start after some of
    // them is stored with what the device took.
    const std::vector<FpPaidPart> parts = PartsSent(cash, cheque, card);
    if (!NotePaid(dokId, 0, parts)) return kNoteFailed;
    payBegun_ = true;
    const bool all = TrsEnd(cash, cheque, card);
    TrsState state = AskTrs();
    if (!state.answered) return kNoAnswer;
    // What the device took of the record, by how much its open amount fell; what it still
    // holds open is paid in cash.
    std::size_t count = parts.size();
    FpReceiptOutcome::Taken taken =
        all || !state.open
            ? FpReceiptOutcome::Taken{cash, cheque, card, true}
            : PartsTaken(parts, lines.answered ? lines.due - state.due : Money(), &count);
    Money rest;
    if (state.open) {
        rest = state.due;
        if (!NotePaid(dokId, count, {{FpPaidPart::Cash, rest}})) return kNoteFailed;
        RacunPlati(rest);
        state = AskTrs();
        if (!state.answered) return kNoAnswer;
    }
    FpReceiptOutcome::Record(pay, taken, state.open ? Money() : rest);
    *completed = !state.open;
    return *completed ? "" : kNotClosed;
}

}  // namespace vido
