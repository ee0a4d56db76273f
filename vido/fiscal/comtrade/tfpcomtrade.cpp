#include "vido/fiscal/comtrade/tfpcomtrade.h"

#include <QDir>

#include <algorithm>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/comtradesettings.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpclock.h"
#include "vido/fiscal/fprequestnote.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/filehelpers.h"

namespace vido {

namespace {

constexpr const char* kNotSupported = "Nije podrzano od strane Fp-a.";
constexpr const char* kNoAnswer = "Nema odgovora od programa uredjaja.";

}  // namespace

void TFpComTrade::Init(const FpArgs& args) {
    cPath = args.file.IsNil() ? comtrade::kDefaultFolder : rt::AllTrim(args.file.ToText());
    nCom = args.port.IsNil() ? 1 : int(args.port.Int());
    nBaud = args.speed.IsNil() ? 9600 : args.speed.Double();
    nWait = 0.5;
    SetRx = [](bool) {};
    SetTx = [](bool) {};
    lConnected = false;
    aMap.clear();
    nAnswerLimit = comtrade::AnswerLimitMs();
}

void TFpComTrade::Create(const FpArgs& given) {
    if (!given.file.IsNil()) cPath = given.file.ToText();
    cPath = rt::AllTrim(cPath);
    if (!given.port.IsNil()) nCom = int(given.port.Int());
    if (!given.speed.IsNil()) nBaud = given.speed.Double();
    nWait = 0.5;
    aMap = comtrade::CharacterMap();
    if (SysApp) {
        SysApp->SetNoIVar("MaxKusurCek", 0);
        SysApp->SetNoIVar("MaxLength", comtrade::kNameWidth);
    }
    QDir().mkpath(QString::fromStdString(StagingFolder()));
}

void TFpComTrade::Destroy() {
    SetRx = nullptr;
    SetTx = nullptr;
    lConnected = false;
    nCom = 0;
    nBaud = 0;
    nWait = 0;
    cPath.clear();
    aMap.clear();
}

bool TFpComTrade::Open() {
    if (lConnected) return true;
    // An empty setting would put the request files at the root of the file system.
    if (ExchangeFolder(cPath).empty()) {
        rt::MsgBox("Folder za razmenu nije zadat.", "Paznja");
        return false;
    }
    startDue_ = true;
    // A request an earlier run left is taken back unread, so that it never runs now. That it
    // was still there tells nothing: the program may be printing it.
    WithdrawFile(ExchangeFile(comtrade::kCommandFile));
    AwaitEarlier();
    // Its answer would be read as the start command's: the start goes once it came, or once
    // its sale is settled (the start's settlement asks the cashier what was printed), before
    // the next request then. It is waited for what is left of its limit, and no box here.
    if (outstanding) {
        Free(nullptr);
        if (outstanding) {
            justGaveUp_ = true;
            lConnected = true;
            return true;
        }
    }
    // A program that does not answer is told by the start-up itself.
    lConnected = Started(false);
    return lConnected;
}

long long TFpComTrade::CheckLimitMs() const {
    return AwaitedLeftMs(kClassName, nAnswerLimit) + nAnswerLimit +
           static_cast<long long>(nWait * 1000) + kCheckSlackMs;
}

bool TFpComTrade::Close() {
    lConnected = false;
    return true;
}

std::pair<rt::Date, std::string> TFpComTrade::Vreme(const rt::Date& date, const std::string& time) {
    return {date.IsEmpty() ? rt::Date::Today() : date, time.empty() ? rt::TimeText() : time};
}

bool TFpComTrade::Papir(int) { return true; }
bool TFpComTrade::Poruka(const std::string&, const std::string&) { return true; }
bool TFpComTrade::Fioka() { return true; }
bool TFpComTrade::Status(const rt::Value&) { return true; }

rt::Value TFpComTrade::Depozit(rt::Money) {
    rt::MsgBox(kNotSupported, "Paznja");
    return true;
}

bool TFpComTrade::Letnje() {
    rt::MsgBox("Postavka 'Letnje vreme +1h' se vrsi automatski.", "Paznja");
    return true;
}

bool TFpComTrade::Zimsko() {
    rt::MsgBox("Postavka 'Zimsko vreme -1h' se vrsi automatski.", "Paznja");
    return true;
}

bool TFpComTrade::ArtikalBrisi(long long, const std::string&) {
    rt::MsgBox(kNotSupported, "Paznja");
    return false;
}

void TFpComTrade::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpComTrade::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpComTrade::ExchangeFile(const std::string& name) const {
    return InFolder(ExchangeFolder(cPath), name).value_or("");
}

bool TFpComTrade::ReqSend(const std::string& name, const std::string& data) {
    notPlaced_.clear();
    if (outstanding) {
        notPlaced_ = comtrade::kBusy;
        return false;
    }
    LedSend(true);
    // The answer to come belongs to this request: a late one to an earlier request is gone.
    FILEDELETE(ExchangeFile(comtrade::kAnswerFile));
    const std::string file = comtrade::RequestFileName(name);
    if (file == comtrade::kCommandFile) lastCommand_ = data;
    const Placed placed =
        StageAndCopy(ExchangeFolder(cPath), file, rt::Utf8ToCp852(comtrade::JoinClosingTags(data)),
                     false, false, &notPlaced_);
    LedSend(false);
    if (placed == Placed::Done) return true;
    notPlaced_ = NotPlacedText(notPlaced_.empty() ? ExchangeFolder(cPath) : notPlaced_);
    return false;
}

std::string TFpComTrade::NotPlaced(const char* todo) const {
    return notPlaced_ == comtrade::kBusy ? notPlaced_ : notPlaced_ + "\r\n" + todo;
}

bool TFpComTrade::AskWaitOn() const {
    // A receipt's request unanswered may have been issued all the same.
    const bool receipt = lastCommand_ == comtrade::kReceiptCommand;
    return ALERTBOX(nullptr, "Paznja",
                    std::string("Program uredjaja ne odgovara.;") +
                        (receipt ? "Racun je mozda vec izdat.;" : "") + "Sacekati jos ?",
                    {"Ne", "Da"}, 12) == 2;
}

std::optional<std::string> TFpComTrade::AnswerNow() const {
    std::optional<std::string> answer =
        SettledFile(ExchangeFile(comtrade::kAnswerFile), nSettle, kAnswerBytes, &refused_);
    if (answer && answer->empty()) return std::nullopt;
    return answer;
}

std::optional<std::string> TFpComTrade::AwaitAnswer(long long limitMs, bool ask) {
    long long silentSince = FpClock::NowMs();
    DeviceWait wait("odgovor programa uredjaja", limitMs);
    for (int look = 1;; ++look) {
        if (auto answer = AnswerNow()) return answer;
        if (!refused_.empty()) return std::nullopt;
        const long long silent = FpClock::NowMs() - silentSince;
        if (silent >= limitMs) {
            if (!ask || !AskWaitOn()) return std::nullopt;
            silentSince = FpClock::NowMs();
            wait.Then("odgovor programa uredjaja", limitMs);
        }
        PauseRepainting(int(std::min<long long>(LookPauseMs(look, int(nWait * 1000)),
                                                std::max(1LL, limitMs - silent))));
    }
}

bool TFpComTrade::ReqAnswer(bool tellSilence) {
    answered_.clear();
    LedReceive(true);
    const std::optional<std::string> answer = AwaitAnswer(nAnswerLimit, true);
    LedReceive(false);
    if (!answer) {
        // Taken back unless the program has it already; then its answer is still to come. A
        // receipt's may come whatever the taking back says: the program may hold the file
        // until it has printed. An answer refused unread was its answer all the same.
        const bool taken = !WithdrawFile(ExchangeFile(comtrade::kCommandFile));
        if (refused_.empty() && (taken || lastCommand_ == comtrade::kReceiptCommand))
            outstanding = lastCommand_;
        if (!refused_.empty())
            rt::MsgBox(RefusedAnswerText(ExchangeFile(comtrade::kAnswerFile), refused_), "Greska");
        else if (tellSilence) rt::MsgBox(kNoAnswer, "Greska");
        return false;
    }
    answered_ = rt::Cp852ToUtf8(*answer);
    const bool ok = *answer == comtrade::kOk;
    if (!ok) ErrDisplay(answered_);
    return ok;
}

std::optional<std::string> TFpComTrade::AwaitOutstanding(bool wait) {
    if (!wait) return AnswerNow();
    // A receipt's answer limit runs from when its request was placed, in this run or an
    // earlier one: what is left of it is waited for, and the cashier decides after that.
    if (outstanding == comtrade::kReceiptCommand) return AwaitAnswer(ReceiptLeftMs(), false);
    return AwaitAnswer(nAnswerLimit, true);
}

long long TFpComTrade::ReceiptLeftMs() const {
    const std::optional<FpRequest> noted =
        lostReceipt_ ? NotedRequest(kClassName, *lostReceipt_) : std::nullopt;
    return noted ? LimitLeftMs(*noted, nAnswerLimit) : 0;
}

bool TFpComTrade::Settle(bool wait) {
    if (!outstanding) return true;
    LedReceive(true);
    const std::optional<std::string> answer = AwaitOutstanding(wait);
    LedReceive(false);
    // A command given up on a second time is lost (a program started again never answers
    // it): this operation sends nothing, the next one goes out. A receipt's stays until its
    // answer tells whether it was printed: read as another's, it would print twice.
    if (!answer && wait && *outstanding != comtrade::kReceiptCommand) outstanding.reset();
    if (!answer) return false;
    // Noted with its request: what was printed is decided from it, in this run or the next.
    if (*outstanding == comtrade::kReceiptCommand && lostReceipt_ &&
        !NoteRequestAnswer(kClassName, *lostReceipt_, rt::Cp852ToUtf8(*answer)))
        return false;
    FILEDELETE(ExchangeFile(comtrade::kAnswerFile));
    outstanding.reset();
    return true;
}

void TFpComTrade::ReleaseReceipt() {
    if (outstanding == comtrade::kReceiptCommand) outstanding.reset();
    lostReceipt_.reset();
    justGaveUp_ = false;
}

void TFpComTrade::AwaitEarlier() {
    ReleaseReceipt();
    outstanding.reset();
    const std::vector<FpRequest> noted = NotedRequests(kClassName);
    if (noted.empty() || noted.back().odgovor) return;
    outstanding = comtrade::kReceiptCommand;
    lostReceipt_ = noted.back().dokid;
}

bool TFpComTrade::Free(const char* busy) {
    if (outstanding == comtrade::kReceiptCommand && lostReceipt_) {
        const std::optional<FpRequest> noted = NotedRequest(kClassName, *lostReceipt_);
        // Its sale settled, its answer is looked for once more and then no longer waited for.
        if (!noted || noted->settled) {
            Settle(false);
            ReleaseReceipt();
        }
    }
    if (Settle()) return true;
    if (busy) rt::MsgBox(busy, "Paznja");
    return false;
}

bool TFpComTrade::Started(bool tellSilence) {
    if (!startDue_) return true;
    if (!ReqSend("CMD", comtrade::OpenCommand(nCom, nBaud))) {
        rt::MsgBox(NotPlaced(kFixAndRetry), "Greska");
        return false;
    }
    startDue_ = !ReqAnswer(tellSilence);
    return !startDue_;
}

bool TFpComTrade::Ready() { return Free() && Started(); }

bool TFpComTrade::Request(const std::string& command) {
    if (!Ready()) return false;
    if (!ReqSend("CMD", command)) {
        rt::MsgBox(NotPlaced(kFixAndRetry), "Greska");
        return false;
    }
    return ReqAnswer();
}

std::string TFpComTrade::FormatTxt(const std::string& text) const {
    return comtrade::FormatTxt(aMap, text);
}

void TFpComTrade::ErrDisplay(const std::string& code) {
    rt::MsgBox(comtrade::ResultText(code), "Greska");
}

}  // namespace vido
