// The fiscal receipt of the request-file driver.
#include <QPointer>

#include <utility>

#include "platform/gui/app.h"
#include "relata/pgquery.h"
#include "runtime/codepage.h"
#include "runtime/text.h"
#include "vido/controls/talert.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fprequestnote.h"
#include "vido/fiscal/link/linkprotocol.h"
#include "vido/fiscal/link/tfplink.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

namespace {

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

std::string Cashier() {
    auto part = [](const char* name) {
        return SysUsr ? rt::AllTrim(SysUsr->Get(name).ToText()) : std::string();
    };
    return part("Ime") + " " + part("Prezime");
}

constexpr const char* kResend = ";Otkloniti gresku i ponoviti slanje racuna ?";
constexpr const char* kWaitAgain = ";Sacekati jos na odgovor programa uredjaja ?";
constexpr const char* kPrintedOther =
    "Program uredjaja je vec odstampao ovaj racun, sa stavkama kakve su tada bile.\r\nVratite "
    "stavke kako su odstampane i ponovo zavrsite racun. Nista nije poslato.";

// What the cashier is told of a receipt the program refused.
std::string Refusal(const std::string& text) {
    const link::Answer answer(text);
    return answer.Field(3) + (answer.Count() == 4 ? ";" + answer.Field(4) : "");
}

}  // namespace

FpArtikliUpkeep::Options TFpLink::UpkeepOptions() const {
    // The device learns names, tax groups and prices from the receipt's lines: the upkeep
    // keeps the mirror only, and stt stays as it is.
    FpArtikliUpkeep::Options o;
    o.writeStt = false;
    o.stopAtRefusal = false;
    return o;
}

TFpLink::Request TFpLink::ReceiptRequest(QWidget* owner, const std::string& dokId,
                                         const TType& pay) {
    FpProgress progress(owner);
    // A row the database did not take changes no line: the receipt carries its own.
    FpArtikliUpkeep(UpkeepOptions())
        .Run(dokId, BarOf(progress, &TFpProdaja::PBarArt), BarOf(progress, &TFpProdaja::PBarCene));
    const FpReceiptLines lines(dokId);
    TProgBar* bar = BarOf(progress, &TFpProdaja::PBarProd);
    TFpProdaja::Stage(bar, long(lines.Lines().size()));
    for (std::size_t i = 0; i < lines.Lines().size(); ++i) TFpProdaja::Advance(bar, long(i + 1));
    const link::ReceiptPay parts{FpPayPart(pay, "Got"),
                                 FpPayPart(pay, "Cek") + FpPayPart(pay, "Rac"),
                                 FpPayPart(pay, "Kre")};
    return {link::ReceiptText(Cashier(), dokId, lines.Lines(), parts), FpSaleLines(lines.Lines())};
}

bool TFpLink::AskResend(QWidget* owner, const std::string& why, bool mayBePrinted) const {
    // The question box breaks lines at ";" only: the lines of a text of ours go there too.
    const std::string lines = rt::StrTran(why, "\r\n", ";");
    if (mayBePrinted)
        return ALERTBOX(owner, "Paznja",
                        lines + link::kCrLf + ";Racun je mozda vec odstampan." + kWaitAgain,
                        {"Ne", "Da"}, 12) == 2;
    return ALERTBOX(owner, "Paznja", lines + link::kCrLf + kResend, {"Da", "Ne"}, 12) != 2;
}

TFpLink::Earlier TFpLink::SettleEarlier(const std::string& dokId, const std::string& id,
                                        const std::string& text) {
    // Requests of sales settled since are waited for no more.
    for (const FpRequest& r : NotedRequests(kClassName))
        if (r.settled && r.dokid != dokId) DropRequest(kClassName, r.dokid);
    const std::optional<FpRequest> noted = NotedRequest(kClassName, dokId);
    if (!noted) return Earlier::None;
    // Its late answer stands under the name it shares with this one.
    std::optional<std::string> answer = TakeReceiptAnswer(id);
    if (!answer) answer = noted->odgovor;
    if (answer && link::Answer(*answer).Done()) {
        if (noted->sadrzaj == text) {
            AckSent(dokId);
            DropRequest(kClassName, dokId);
            return Earlier::Printed;
        }
        // Kept: other lines never go as long as the sale is not back to the printed ones,
        // and the receipt's mark tells that it was printed.
        NoteRequestAnswer(kClassName, dokId, *answer);
        return Earlier::Differs;
    }
    // Refused, or the sale settled by the cashier's word without an answer.
    DropRequest(kClassName, dokId);
    return Earlier::None;
}

TFpLink::Outcome TFpLink::Exchange(QWidget* owner, const std::string& dokId, const std::string& id,
                                   const std::string& text) {
    QPointer<QWidget> guard = owner;
    const std::string answerPath =
        ExchangeFile(link::AnswerName(link::RequestName(link::kReceipt, id)));
    Outcome o;
    for (bool first = true;; first = false) {
        // An answer that came while the cashier was asked is this receipt's own: sending
        // again would print it twice. A resend keeps the name, so a later one belongs too.
        // One that may be printed is waited for again, never sent again.
        std::optional<std::string> late = first ? std::nullopt : TakeReceiptAnswer(id);
        std::string answer;
        if (late) answer = *late;
        else if (o.mayBePrinted) answer = Receive(answerPath, true);
        else answer = Message(link::kReceipt, "", text, id, dokId);
        o.answer = answer;
        if (link::Answer(answer).Done()) {
            o.completed = true;
            o.mayBePrinted = false;
            return o;
        }
        // Not placed: sending again cannot help until the cause is gone; the sale stays on
        // screen with it, and End tries again.
        if (answer.empty() && !late && !o.mayBePrinted && !placed_) {
            o.stopped = notPlaced_ + link::kCrLf + kFixAndEnd;
            return o;
        }
        // Unanswered once placed: it may print yet, whatever taking it back said.
        o.mayBePrinted = answer.empty() && (o.mayBePrinted || (!late && placed_));
        const std::string why = answer.empty() ? NoAnswerText() : Refusal(answer);
        if (!AskResend(guard, why, o.mayBePrinted)) {
            // Given up on, it may print yet: End settles it once the program answers.
            o.stopped =
                !o.mayBePrinted ? why : (refused_.empty() ? "" : refused_ + link::kCrLf) + kGivenUp;
            return o;
        }
    }
}

void TFpLink::AckSent(const std::string& dokId) {
    // The answer itself decides what was printed; the acknowledgement only backs it in the
    // note, so a refused write changes nothing here.
    static_cast<void>(NoteAckedAll(dokId, 0, NotedSent(dokId)));
}

rt::Value TFpLink::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    const Request request = ReceiptRequest(owner, dokId, pay);
    const std::string id = link::ReceiptId(dokId);
    Outcome o;
    switch (SettleEarlier(dokId, id, request.text)) {
        case Earlier::Printed: o.completed = true; break;
        case Earlier::Differs: o.stopped = kPrintedOther; break;
        case Earlier::None:
            // Noted before it goes, with the lines it sells: its answer may come after this
            // closing, or this run.
            if (!NoteRequest(kClassName, dokId, link::RequestName(link::kReceipt, id),
                             request.text)) {
                o.stopped = kNotNoted;
                break;
            }
            if (!NoteSentAll(dokId, 0, request.sale)) {
                DropRequest(kClassName, dokId);
                o.stopped = kNotNoted;
                break;
            }
            o = Exchange(owner, dokId, id, request.text);
            Answered(dokId, o);
    }
    lastMark_ = ReceiptMark(dokId);
    justGaveUp_ = !o.completed && o.mayBePrinted;
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, o.completed, o.stopped);
}

void TFpLink::Answered(const std::string& dokId, const Outcome& o) {
    // Unanswered, it may print yet: its request waits for the answer.
    if (o.mayBePrinted) return;
    if (o.completed) AckSent(dokId);
    // A refusal stays with the request until the sale is settled: the receipt's mark tells
    // from it that nothing was printed.
    if (!o.completed && !o.answer.empty() && NoteRequestAnswer(kClassName, dokId, o.answer)) return;
    // Never placed: nothing of it went, and the note says so.
    if (!o.completed && o.answer.empty()) static_cast<void>(NoteSentAll(dokId, 0, {}));
    DropRequest(kClassName, dokId);
}

long long TFpLink::ReceiptMark(const std::string& dokId) {
    return link::IdNumber(link::ReceiptId(dokId));
}

std::optional<std::string> TFpLink::TakeReceiptAnswer(const std::string& id) {
    const std::string path = ExchangeFile(link::AnswerName(link::RequestName(link::kReceipt, id)));
    const std::optional<std::string> bytes =
        path.empty() ? std::nullopt : SettledFile(path, nSettle);
    if (!bytes) return std::nullopt;
    std::string text = rt::Cp852ToUtf8(*bytes);
    if (!link::Answer(text).HasStatus()) return std::nullopt;
    FILEDELETE(path);
    return text;
}

FpLastReceipt TFpLink::LastReceipt(long long mark, rt::Money amount) {
    return FpLastReceiptOf(AnsweredOf(mark), amount);
}

FpPrinted TFpLink::AnsweredOf(long long mark) {
    const std::string id = link::NumberId(mark);
    const bool justWaited = std::exchange(justGaveUp_, false) && mark == lastMark_;
    const std::string name = id.empty() ? "" : link::RequestName(link::kReceipt, id);
    if (name.empty() || ExchangeFile(name).empty()) return FpPrinted::Unknown;
    // The request noted under that name, and its answer: standing in the folder (taken as
    // the receipt's own, so that a sending again does not find it) or read before.
    std::optional<FpRequest> noted;
    for (const FpRequest& r : NotedRequests(kClassName))
        if (r.naziv == name) noted = r;
    std::optional<std::string> text = TakeReceiptAnswer(id);
    if (!text && noted) text = noted->odgovor;
    if (!text) {
        // Still in the folder, it is taken back so that it never runs unnoticed; that tells
        // nothing of whether it was printed. Its answer is waited for before anyone is asked,
        // for what is left of its limit since it was placed, in this run or an earlier one;
        // not again right after the cashier stopped waiting for it.
        WithdrawFile(ExchangeFile(name));
        const long long left = noted && !justWaited ? LimitLeftMs(*noted, kLimitMs) : 0;
        if (left > 0) {
            std::string late =
                Receive(ExchangeFile(link::AnswerName(name)), true, kAnswerBytes, left);
            if (!late.empty()) text = std::move(late);
        }
    }
    if (!text) return FpPrinted::Unknown;
    const link::Answer answer(*text);
    if (noted && !noted->odgovor) NoteRequestAnswer(kClassName, noted->dokid, *text);
    if (answer.Done()) {
        if (noted) AckSent(noted->dokid);
        return FpPrinted::Yes;
    }
    return answer.Field(2) == "F" ? FpPrinted::No : FpPrinted::Unknown;
}

}  // namespace vido
