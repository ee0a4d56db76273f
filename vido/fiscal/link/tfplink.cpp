#include "vido/fiscal/link/tfplink.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpclock.h"
#include "vido/fiscal/fprequestnote.h"
#include "vido/fiscal/link/linkprotocol.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/timeofday.h"

namespace vido {

namespace {

constexpr int kPauseStepMs = 5;

// Waits ms on the drivers' clock, repainting but taking no input.
void LookPause(int ms) {
    const long long start = FpClock::NowMs();
    while (FpClock::NowMs() - start < ms) PauseRepainting(kPauseStepMs);
}

// A file's size and last write; none when it is not there.
using FileStamp = std::pair<std::uintmax_t, std::filesystem::file_time_type>;
std::optional<FileStamp> StampOf(const std::string& path) {
    std::error_code ec, ec2;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec2);
    if (ec || ec2) return std::nullopt;
    return FileStamp{size, time};
}

std::string ClockIdNow() { return link::ClockId(TimeOfDay().msecsSinceStartOfDay() / 10); }

}  // namespace

void TFpLink::Init(const FpArgs& args) {
    cPath = args.file.IsNil() ? std::string() : rt::AllTrim(args.file.ToText());
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

void TFpLink::Create(const FpArgs& given) {
    cPath = rt::AllTrim(given.file.IsNil() ? cPath : given.file.ToText());
    QDir().mkpath(QString::fromStdString(StagingFolder()));
}

void TFpLink::Destroy() {
    SetRx = nullptr;
    SetTx = nullptr;
}

long long TFpLink::CheckLimitMs() const {
    return AwaitedLeftMs(kClassName, kLimitMs) + kLimitMs + kCheckSlackMs;
}

bool TFpLink::Open() {
    lConnected = true;
    AwaitEarlier();
    return true;
}

void TFpLink::AwaitEarlier() {
    const long long now = FpClock::NowMs();
    for (const FpRequest& r : NotedRequests(kClassName)) {
        const long long left = LimitLeftMs(r, kLimitMs);
        if (r.odgovor || r.settled || left == 0) continue;
        // Still in the folder, it is taken back so that it never runs unnoticed; that tells
        // nothing: the program may hold the file until it has printed.
        WithdrawFile(ExchangeFile(r.naziv));
        const std::string answer = ExchangeFile(link::AnswerName(r.naziv));
        if (answer.empty()) continue;
        const std::string text =
            Receive(answer, true, kAnswerBytes, std::max(0LL, now + left - FpClock::NowMs()));
        if (!text.empty()) NoteRequestAnswer(kClassName, r.dokid, text);
    }
}

bool TFpLink::Close() {
    lConnected = false;
    return true;
}

bool TFpLink::Status(const rt::Value&) { return true; }

std::string TFpLink::ExchangeFile(const std::string& name) const {
    return InFolder(ExchangeFolder(cPath), name).value_or("");
}

std::string TFpLink::Message(const std::string& type, const std::string& command,
                             const std::string& data, const std::string& id,
                             const std::string& notedFor) {
    const std::string name = link::RequestName(type, id.empty() ? ClockIdNow() : id);
    const std::string answer = ExchangeFile(link::AnswerName(name));
    placed_ = false;
    notPlaced_.clear();
    // Without a folder there is nowhere to put the request and nothing to wait for. An
    // answer left under the name (clock ids come round every day, receipt ids every year,
    // late answers stay) is not this sending's.
    if (answer.empty()) {
        notPlaced_ = NotPlacedText(cPath.empty() ? std::string("folder za razmenu nije zadat")
                                                 : cPath + ": nije ispravan folder za razmenu");
        return "";
    }
    if (!ClearFile(answer)) {
        notPlaced_ = NotPlacedText(answer + ": stari odgovor pod tim imenom ne moze da se obrise");
        return "";
    }
    // Its answer limit runs from now: a start after a crash waits for what is left of it.
    if (!notedFor.empty() && !NoteRequestPlaced(kClassName, notedFor)) {
        notPlaced_ = kNotNoted;
        return "";
    }
    // Not placed: no answer is waited for, the cashier is told why.
    placed_ = Send(name, link::RequestContent(type, command, data));
    if (!placed_) return "";
    // Written again once it is there; the time written before stands if this fails.
    if (!notedFor.empty()) NoteRequestPlaced(kClassName, notedFor);
    std::string text = Receive(answer, type == link::kReceipt, link::AnswerBound(command));
    // Given up on: taken back, so that it never runs later unnoticed. Whether it was still
    // there tells nothing: a program may keep the file until it has done the request.
    if (text.empty()) WithdrawFile(ExchangeFile(name));
    return text;
}

bool TFpLink::Send(const std::string& name, const std::string& bytes) {
    LedSend(true);
    std::string why;
    const Placed placed =
        StageAndCopy(ExchangeFolder(cPath), name, rt::Utf8ToCp852(bytes), false, false, &why);
    LedSend(false);
    if (placed != Placed::Done) notPlaced_ = NotPlacedText(why.empty() ? cPath : why);
    return placed == Placed::Done;
}

std::string TFpLink::Receive(const std::string& answerPath, bool needStatus, std::size_t maxBytes,
                             long long limit) {
    LedReceive(true);
    DeviceWait wait("odgovor programa uredjaja", limit);
    const long long start = FpClock::NowMs();
    std::string answer;
    refused_.clear();
    // A piece found not whole, by its size and time: unchanged, it is not read again.
    std::optional<FileStamp> piece;
    for (int look = 1;; ++look) {
        const std::optional<FileStamp> stamp = StampOf(answerPath);
        // Read once the program has finished writing it, not half-way.
        std::optional<std::string> bytes;
        if (stamp && stamp != piece) bytes = SettledFile(answerPath, nSettle, maxBytes, &refused_);
        // A link, a pipe or a file past the bound is no answer; it goes, unread.
        if (!refused_.empty()) {
            FILEDELETE(answerPath);
            refused_ = RefusedAnswerText(answerPath, refused_);
            break;
        }
        if (bytes) {
            std::string text = rt::Cp852ToUtf8(*bytes);
            if (!needStatus || link::Answer(text).HasStatus()) {
                FILEDELETE(answerPath);
                answer = std::move(text);
                break;
            }
            piece = StampOf(answerPath);
        }
        const long long waited = FpClock::NowMs() - start;
        if (waited >= limit) break;
        LookPause(int(std::min<long long>(LookPauseMs(look, kLookMs), limit - waited)));
    }
    wait.End();
    LedReceive(false);
    return answer;
}

void TFpLink::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpLink::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpLink::NoAnswerText() const {
    if (!notPlaced_.empty()) return notPlaced_ + "\r\n" + kFixAndRetry;
    return refused_.empty() ? kNoAnswer : refused_;
}

std::string TFpLink::Command(const std::string& command, const std::string& data,
                             bool tellNoAnswer) {
    std::string answer = Message(link::kCommand, command, data);
    if (answer.empty() && tellNoAnswer) rt::MsgBox(NoAnswerText(), "Paznja");
    return answer;
}

std::pair<rt::Date, std::string> TFpLink::Vreme(const rt::Date&, const std::string&) {
    const link::Answer answer(Command("FDT"));
    if (answer.Done()) return {link::FromYmd(answer.Field(3)), answer.Field(4)};
    if (answer.Field(2) == "F") rt::MsgBox(answer.Field(3), "Paznja");
    return {rt::Date(), ""};
}

bool TFpLink::Papir(int lines) {
    return link::Answer(Command("ROL", std::to_string(lines) + ";3")).Done();
}

bool TFpLink::Poruka(const std::string& line1, const std::string& line2) {
    return link::Answer(Command("EKR", link::FieldValue(line1) + ";" + link::FieldValue(line2)))
        .Done();
}

rt::Value TFpLink::Depozit(rt::Money amount) { return Command("DEP", amount.Text()); }

bool TFpLink::Izvestaj(QWidget*, const std::string& tip, const rt::Date& od, const rt::Date& to) {
    // The answer is not read: a refusal is the device's to print.
    if (tip == "D") Command("IZD", "", true);
    if (tip == "P") Command("IZP", "", true);
    if (tip == "R") Command("IZR", link::Ymd(od) + ";" + link::Ymd(to), true);
    if (tip == "A") Command("IZA", "", true);
    return true;
}

// The callers tell the cashier how the clock change went.
bool TFpLink::Letnje() { return link::Answer(Command("VRE", "L")).Done(); }
bool TFpLink::Zimsko() { return link::Answer(Command("VRE", "Z")).Done(); }
bool TFpLink::Fioka() { return link::Answer(Command("OTF")).Done(); }
bool TFpLink::ArtikalTest() { return link::Answer(Command("ATA")).Done(); }

bool TFpLink::ArtikalBrisi(long long plu, const std::string&) {
    if (!PluWithin(plu, kMaxDevicePlu)) return false;
    return link::Answer(Command("ABR", "#" + std::to_string(plu))).Done();
}

std::pair<bool, rt::Money> TFpLink::RacunInfo() {
    const link::Answer answer(Command("FTS"));
    return {answer.Field(1) == "T", rt::Money::FromNumber(link::Leading(answer.Field(2)))};
}

bool TFpLink::RacunPlati(rt::Money amount) {
    return link::Answer(Command("FTP", amount.Text() + ";0.00;0.00")).Done();
}

void TFpLink::Tekst(const std::vector<std::string>& lines) {
    Message(link::kText, "", link::TextLines(lines));
}

}  // namespace vido
