// The fiscal receipt: the device's articles brought up to the receipt, the header, the
// lines, the amount the device reports, the payment fitted to it and paid. The device has
// no closing command: the receipt is done when the device no longer reports it open.
#include <QPointer>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpforgottenarticle.h"
#include "vido/fiscal/fpgrowth.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/fppaidparts.h"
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

// The device refused the question about its receipt state, so nothing went: what it said (its
// box may have been shown earlier already), and what the cashier does.
std::string StateRefusedText(const std::string& said) {
    return "Fiskalni uredjaj je odbio upit o stanju racuna, pa mu racun nije poslat:\r\n" + said +
           "\r\nProdaja ostaje na ekranu: otklonite uzrok na uredjaju, pa pritisnite End.";
}

std::string ForgottenText(const FpLine& line, Money paid) {
    return "Fiskalni uredjaj vise ne zna artikal \"" + line.naziv +
           "\", a racun je vec zapocet: odstampani pocetak racuna je naplacen gotovinom (" +
           paid.Text() + ") i zatvoren.\r\nOstale stavke idu na sledeci racun.";
}

// The device's figures cannot tell which recorded parts it took: what it shows, what went,
// and what the cashier does; nothing was sent again.
std::string UntoldText(Money due, const std::vector<FpPaidPart>& parts) {
    return "Fiskalni uredjaj drzi otvoren racun ove prodaje i za naplatu javlja " + due.Text() +
           ", a poslati su mu delovi placanja: " + FpPartsText(parts) +
           ". Iz toga se ne vidi koje je od njih naplatio, pa mu nista nije ponovo poslato.\r\n"
           "Prodaja ostaje na ekranu: pogledajte traku uredjaja, na tastaturi uredjaja naplatite "
           "delove koje nije naplatio, svaki istom vrstom placanja, pa pritisnite End.";
}

}  // namespace

bool TFpHcp::ResumeReceipt(const std::string& dokId) {
    const TrsState state = ReadTrs();
    return state.answered && state.open &&
           OwnReceipt(dokId, state, SaleCommands(FpReceiptLines(dokId).Lines()));
}

std::vector<TFpHcp::SaleCommand> TFpHcp::SaleCommands(const std::vector<FpLine>& sale) const {
    std::vector<SaleCommand> commands;
    for (std::size_t row = 0; row < sale.size(); ++row)
        for (long long part : SaleParts(sale[row].kol))
            commands.push_back(
                {row, part, FpAckedLine{sale[row].plu, double(part) / 1000, sale[row].cena, row}});
    return commands;
}

std::optional<FpOwnReceipt> TFpHcp::OwnReceipt(const std::string& dokId, const TrsState& state,
                                               const std::vector<SaleCommand>& commands,
                                               bool* opened) const {
    if (opened) *opened = false;
    if (!SysPos) return std::nullopt;
    const std::optional<PendingReceipt> note =
        LoadPending(SysPos->Get("Kli_Sifra").ToText(), dokId);
    if (!note) return std::nullopt;
    if (opened) *opened = note->opened;
    std::vector<FpAckedLine> sale;
    for (const SaleCommand& c : commands) sale.push_back(c.acked);
    return FpOwnOpenReceiptByDue(*note, NotedPaid(dokId), sale, state.due);
}

std::pair<bool, rt::Money> TFpHcp::RacunInfo() { return TrsInfo(); }

bool TFpHcp::RacunPlati(rt::Money amount) { return TrsEnd(amount, Money(), Money()); }

FpLastReceipt TFpHcp::LastReceipt(long long mark, rt::Money amount) {
    const bool was = std::exchange(hushSilence_, true);
    const TrsState state = ReadTrs();
    const FpLastReceipt told = FpReceiptByTakings(
        FpOpenStateOf(state.answered, state.refused, state.open), mark,
        [this] { return ReceiptMark({}); }, amount);
    hushSilence_ = was;
    return told;
}

void TFpHcp::Tekst(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size()) DocLine(rt::AllTrim(lines[i]));
        else DocEnd(rt::AllTrim(lines[i]));
    }
}

rt::Value TFpHcp::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    QPointer<QWidget> guard = owner;
    bool completed = false;
    FpOwnReceipt own;
    std::string stopped = SellReceipt(owner, dokId, &own);
    if (stopped.empty()) stopped = SettleReceipt(guard, dokId, pay, own, &completed);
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

std::string TFpHcp::SellReceipt(QWidget* owner, const std::string& dokId, FpOwnReceipt* own) {
    const TrsState start = ReadTrs();
    if (start.refused) return StateRefusedText(RefusalText());
    if (!start.answered) return kSilent;
    FpProgress progress(owner);
    if (start.open) return GoOn(dokId, start, BarOf(progress, &TFpProdaja::PBarProd), own);
    std::string stopped = FpArtikliUpkeep(ArticleOptions())
                              .Run(dokId, BarOf(progress, &TFpProdaja::PBarArt),
                                   BarOf(progress, &TFpProdaja::PBarCene));
    if (!stopped.empty()) return stopped;
    const FpReceiptLines lines(dokId);
    if (stopped = lines.Stopped(); !stopped.empty()) return stopped;
    if (stopped = KnownArticles(lines.Lines()); !stopped.empty()) return stopped;
    // In the note before its first line opens it: a receipt the device then holds open is
    // this sale's, whatever became of the line.
    if (!NoteOpening(dokId)) return kNoteFailed;
    // The header prints as the receipt begins; an open receipt has had it.
    std::vector<hcp::HeaderLine> header = {
        {Member(SysUsr, "Ime") + " " + Member(SysUsr, "Prezime"), "normal"},
        {framed::DocNumberLine(dokId), "normal"}};
    SetAdv(header);
    TrsHdr();
    return SellFrom(dokId, 0, lines.Lines(), SaleCommands(lines.Lines()),
                    BarOf(progress, &TFpProdaja::PBarProd));
}

std::string TFpHcp::GoOn(const std::string& dokId, const TrsState& start, TProgBar* bar,
                         FpOwnReceipt* own) {
    // No upkeep: the device programs no article while a receipt is open, and the sale's were
    // programmed before it opened.
    const FpReceiptLines lines(dokId);
    if (std::string stopped = lines.Stopped(); !stopped.empty()) return stopped;
    const std::vector<SaleCommand> commands = SaleCommands(lines.Lines());
    // Only the sale's own receipt goes on, holding a beginning of its recorded commands: lines
    // sent onto any other would print on it.
    bool opened = false;
    const std::optional<FpOwnReceipt> taken = OwnReceipt(dokId, start, commands, &opened);
    if (!taken) return opened ? fpstop::kOtherLines : kAlreadyOpen;
    *own = *taken;
    // A receipt being paid takes no more lines.
    if (!own->taken.empty() || !own->left.empty())
        return own->held == commands.size() ? std::string() : fpstop::kOtherLines;
    return SellFrom(dokId, own->held, lines.Lines(), commands, bar);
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
        // The receipt opens with its first line taken.
        if (!SellLine(line, c.thousandths, next > 0)) {
            const bool forgotten = ArticleForgotten();
            // One state query: whether the device took the line although its reply was lost
            // (its amount due grew by the line's), and whether it answers at all. The receipt
            // stops either way.
            const TrsState state = ReadTrs();
            const bool took = LineTaken(state, commands, next);
            if (took && !NoteAcked(dokId, next, c.acked)) return kNoteFailed;
            if (forgotten && !took && state.answered && state.open)
                return CloseBeginning(dokId, state.due, line);
            // No payment went: whatever the device holds, it finished nothing.
            return state.answered && !took ? kLineRefused : fpstop::kNoAnswerUnpaid;
        }
        if (!NoteAcked(dokId, next, c.acked)) return kNoteFailed;
    }
    return "";
}

bool TFpHcp::LineTaken(const TrsState& state, const std::vector<SaleCommand>& commands,
                       std::size_t sent) const {
    Money before;
    for (std::size_t i = 0; i < sent; ++i) before += commands[i].acked.Amount();
    return state.answered && state.open &&
           FpTookByGrowth(before, commands[sent].acked.Amount(), state.due) == FpTook::Yes;
}

std::string TFpHcp::CloseBeginning(const std::string& dokId, Money due, const FpLine& line) {
    // Stored as printed, the beginning is the sale's first document; its lines are on paper.
    if (!NotePaid(dokId, 0, {{FpPaidPart::Cash, due}})) return kNoteFailed;
    // A refused payment is no part of the note.
    if (!RacunPlati(due) && Answered() && !NotePaid(dokId, 0, {})) return kNoteFailed;
    const TrsState state = ReadTrs();
    if (!state.answered) return kNoAnswer;
    if (state.open) return kNotClosed;
    return ForgottenText(line, due);
}

TFpHcp::PartsRun TFpHcp::PayParts(const std::vector<FpPaidPart>& parts) {
    PartsRun run;
    for (const FpPaidPart& part : parts) {
        if (PayPart(part)) {
            ++run.acked;
            continue;
        }
        (Answered() ? run.refused : run.lost) = true;
        break;
    }
    return run;
}

std::optional<std::size_t> TFpHcp::TakenParts(const PartsRun& run,
                                              const std::vector<FpPaidPart>& parts, Money due,
                                              const TrsState& state) {
    // The device's answers tell: the parts it acknowledged, none after a refused one.
    if (!run.lost) return run.acked;
    Money acked;
    for (std::size_t i = 0; i < run.acked; ++i) acked += parts[i].amount;
    const Money lost = parts[run.acked].amount;
    // The part whose reply was lost is the only one that can have closed the receipt, and it
    // would have closed it had it come to what was due.
    if (!state.open) return run.acked + 1;
    if (acked + lost >= due) return run.acked;
    // Its amount due fell by the part, or, having fallen by the parts acknowledged, by no more.
    if (state.due == due - acked - lost) return run.acked + 1;
    if (run.acked > 0 && state.due == due - acked) return run.acked;
    // Unmoved: a device that reads the receipt's total while it is being paid shows the same.
    return std::nullopt;
}

std::string TFpHcp::SettleReceipt(const QPointer<QWidget>& owner, const std::string& dokId,
                                  TType& pay, const FpOwnReceipt& own, bool* completed) {
    // The device's total is the amount due; without an answer the program's stays.
    const TrsState lines = ReadTrs();
    // No receipt after the lines: the device took none of them, there is nothing to pay.
    if (lines.answered && !lines.open) return kNoLines;
    // The parts the device took before this closing stay as they went: only what is still
    // due is paid, in the recorded parts when they come to it (card stays card), else as the
    // cashier pays it now.
    const std::vector<FpPaidPart>& before = own.taken;
    if ((!before.empty() || !own.left.empty()) && !lines.answered) return kNoAnswer;
    // Parts recorded, the device's amount no lower for any of them: it may have taken none,
    // or be one that reads the receipt's total while it is being paid. Nothing goes again.
    if (before.empty() && !own.left.empty()) return UntoldText(lines.due, own.left);
    std::vector<FpPaidPart> parts = own.left;
    if (before.empty() || FpSumOf(parts) != lines.due) {
        if (lines.answered) FpSetPayPart(pay, "Izn", lines.due);
        FpPaymentFit(owner, pay);
        parts = PaymentParts(FpPayPart(pay, "Got"), FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                             FpPayPart(pay, "Kre"));
    }
    // Each part is in the note before it goes: a receipt closed at the start after some of
    // them is stored with what the device took.
    const std::size_t from = before.size();
    const Money due = lines.answered ? lines.due : FpPayPart(pay, "Izn");
    if (!NotePaid(dokId, from, parts)) return kNoteFailed;
    const PartsRun run = PayParts(parts);
    // A refused part, and those after it, never reached the device: out of the note at once,
    // so that nothing takes them for paid.
    if (run.refused && !NotePaid(dokId, from + run.acked, {})) return kNoteFailed;
    TrsState state = ReadTrs();
    if (!state.answered) return kNoAnswer;
    const std::optional<std::size_t> count = TakenParts(run, parts, due, state);
    if (!count) {
        std::vector<FpPaidPart> noted = before;
        noted.insert(noted.end(), parts.begin(), parts.end());
        return UntoldText(state.due, noted);
    }
    if (run.lost && *count < parts.size() && !NotePaid(dokId, from + *count, {}))
        return kNoteFailed;
    const std::vector<FpPaidPart> paid(parts.begin(), parts.begin() + long(*count));
    std::vector<FpPaidPart> took = before;
    took.insert(took.end(), paid.begin(), paid.end());
    // What the device still holds open is paid in cash: what its answers leave of the amount
    // due, which it reports, unless it reports the receipt's total while being paid.
    Money rest;
    if (state.open) {
        rest = due - FpSumOf(paid);
        if (rest <= Money() || (state.due != rest && state.due != due))
            return UntoldText(state.due, took);
        if (!NotePaid(dokId, took.size(), {{FpPaidPart::Cash, rest}})) return kNoteFailed;
        if (!RacunPlati(rest) && Answered() && !NotePaid(dokId, took.size(), {}))
            return kNoteFailed;
        state = ReadTrs();
        if (!state.answered) return kNoAnswer;
    }
    FpReceiptOutcome::Taken taken = FpTakenOf(took);
    taken.all = before.empty() && *count == parts.size();
    if (!before.empty()) {
        FpSetPayPart(pay, "Izn", lines.due + FpSumOf(before));
        // A cheque part carries the transfer too: the cashier's split stays where it went whole.
        if (FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac") != taken.cheque) {
            FpSetPayPart(pay, "Cek", taken.cheque);
            FpSetPayPart(pay, "Rac", Money());
        }
    }
    FpReceiptOutcome::Record(pay, taken, state.open ? Money() : rest);
    *completed = !state.open;
    if (!*completed) return kNotClosed;
    // The cashier took the payment as typed: the device finished it in cash, and a card part it
    // did not take may have been charged on the terminal already.
    if (rest > Money())
        FpTellPaidInCash({parts.begin() + long(*count), parts.end()}, FpPayPart(pay, "Got"));
    return "";
}

}  // namespace vido
