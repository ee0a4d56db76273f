#include "vido/fiscal/link/tfplink.h"

#include <QDir>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpclock.h"
#include "vido/fiscal/link/linkprotocol.h"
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

bool TFpLink::Open() {
    lConnected = true;
    return true;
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
                             const std::string& data, const std::string& id) {
    const bool byClock = id.empty();
    const std::string name = link::RequestName(type, byClock ? ClockIdNow() : id);
    const std::string answer = ExchangeFile(link::AnswerName(name));
    // Without a folder there is nowhere to put the request and nothing to wait for.
    if (answer.empty()) return "";
    // Clock ids come round again every day: an answer left over is not this one's.
    if (byClock) FILEDELETE(answer);
    Send(name, link::RequestContent(type, command, data));
    return Receive(answer, type == link::kReceipt, link::AnswerBound(command));
}

void TFpLink::Send(const std::string& name, const std::string& bytes) {
    LedSend(true);
    StageAndCopy(ExchangeFolder(cPath), name, rt::Utf8ToCp852(bytes));
    LedSend(false);
}

std::string TFpLink::Receive(const std::string& answerPath, bool needStatus, std::size_t maxBytes) {
    LedReceive(true);
    std::string answer;
    refused_.clear();
    // A piece found not whole, by its size and time: unchanged, it is not read again.
    std::optional<FileStamp> piece;
    for (int look = 1; look <= kLooks; ++look) {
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
        if (look < kLooks) LookPause(kLookMs);
    }
    LedReceive(false);
    return answer;
}

void TFpLink::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpLink::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpLink::NoAnswerText() const { return refused_.empty() ? kNoAnswer : refused_; }

std::string TFpLink::Command(const std::string& command, const std::string& data) {
    std::string answer = Message(link::kCommand, command, data);
    if (answer.empty()) rt::MsgBox(NoAnswerText(), "Paznja");
    return answer;
}

bool TFpLink::Shown(const std::string& command, const std::string& data) {
    const std::string text = Command(command, data);
    const link::Answer answer(text);
    if (!text.empty() && !answer.Done()) rt::MsgBox(answer.Field(3), "Paznja");
    return answer.Done();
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
    if (tip == "D") Shown("IZD");
    if (tip == "P") Shown("IZP");
    if (tip == "R") Shown("IZR", link::Ymd(od) + ";" + link::Ymd(to));
    if (tip == "A") Shown("IZA");
    return true;
}

bool TFpLink::Letnje() { return Shown("VRE", "L"); }
bool TFpLink::Zimsko() { return Shown("VRE", "Z"); }
bool TFpLink::Fioka() { return link::Answer(Command("OTF")).Done(); }
bool TFpLink::ArtikalTest() { return link::Answer(Command("ATA")).Done(); }

bool TFpLink::ArtikalBrisi(int plu, const std::string&) {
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
    if (Message(link::kText, "", link::TextLines(lines)).empty())
        rt::MsgBox(NoAnswerText(), "Paznja");
}

}  // namespace vido
