#include "vido/fiscal/hcp/tfphcp.h"

#include <algorithm>

#include "platform/serial/serial.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/hcp/hcpframe.h"
#include "vido/fiscal/hcp/hcpsettings.h"
#include "vido/fiscal/hcp/hcptext.h"
#include "vido/fiscal/hcp/hcpwait.h"
#include "vido/fiscal/serialline.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace com = platform::serial;

namespace {

// Reads that bring nothing before a wait gives up; transmissions of a refused frame and
// bad reply frames before the exchange gives up.
constexpr int kEmptyReads = 20;
constexpr int kTransmissions = 3;
constexpr int kBadFrames = 3;
// A receipt-state query right after an exchange the device left unanswered waits a fifth of
// an exchange's reads (2 s at the default read wait), and never less than this: a device gone
// silent holds the window for one exchange limit, not two, and one that answers again gets
// its moment on a busy line.
constexpr int kSettleParts = 5;
constexpr int kSettleLeastMs = 200;
constexpr const char* kStateQuery = "38";
constexpr const char* kTotalsQuery = "56";

}  // namespace

// The window shows the limit the wait keeps; started again, both start again.
struct TFpHcp::Waiting {
    Waiting(int reads, int readWaitMs) : bound(reads, readWaitMs), window({}, bound.LimitMs()) {}
    void Restart() {
        bound.Restart();
        window.Then({}, bound.LimitMs());
    }

    hcp::ExchangeWait bound;
    DeviceWait window;
};

TFpHcp::~TFpHcp() {
    if (heldPort_) com::COM_CLOSE(heldPort_);
}

void TFpHcp::ResetMembers() {
    SetRx = [](bool) {};
    SetTx = [](bool) {};
    lConnected = false;
    unanswered_ = false;
    cParity = "N";
    nDataBits = 8;
    nStop = 1;
    lHs = false;
    lSs = false;
    lDtr = true;
    lRts = false;
    nError = 0;
    nErrSub = 0;
    cBuffer.clear();
    aMap.clear();
    refusalsTold_.clear();
}

void TFpHcp::Init(const FpArgs& args) {
    ResetMembers();
    nCom = args.port.IsNil() ? 1 : int(args.port.Int());
    nBaud = args.speed.IsNil() ? 115200 : int(args.speed.Int());
    CpCyr = args.cyr.IsNil() ? false : args.cyr.Bool();
    nReadWait = hcp::ReadWait();
}

void TFpHcp::Create(const FpArgs& given) {
    if (!given.port.IsNil()) nCom = int(given.port.Int());
    if (!given.speed.IsNil()) nBaud = int(given.speed.Int());
    if (!given.cyr.IsNil()) CpCyr = given.cyr.Bool();
    auto letters = hcp::DeviceLetters();
    aMap.insert(aMap.end(), letters.begin(), letters.end());
    if (SysApp) SysApp->SetNoIVar("MaxKusurCek", 500);
}

void TFpHcp::Destroy() {
    ResetMembers();
    nCom = 0;
    nBaud = 0;
}

// A silent device: the clock read's request waits out its empty reads.
long long TFpHcp::CheckLimitMs() const { return kEmptyReads * 1LL * nReadWait + kCheckSlackMs; }

bool TFpHcp::Open() {
    nError = OpenDriverPort({lConnected, heldPort_}, nCom,
                            {nBaud, cParity, nDataBits, nStop, lHs, lSs, lDtr, lRts, nReadWait});
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpHcp::Close() {
    nError = CloseDriverPort({lConnected, heldPort_}, nCom);
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpHcp::Message(const std::string& cmd, const std::vector<std::string>& params,
                     const std::string& kind) {
    std::string joined;
    for (const auto& p : params) joined += p;
    std::string frame = hcp::PackRequest(int(HexToDec(cmd)), joined, kind != "S");
    if (frame.empty()) {
        // More parameters than the length field counts: the device would read a frame
        // other than this one, so nothing is sent.
        nError = 32;
        nErrSub = 0;
        cBuffer.clear();
        ErrDisplay(cmd);
        return false;
    }
    return MsgSndRcv(cmd, frame);
}

bool TFpHcp::MsgSndRcv(const std::string& cmd, const std::string& frame) {
    nError = 0;
    nErrSub = 0;
    cBuffer.clear();
    std::string buffer;
    const int reads = cmd == kStateQuery && unanswered_ ? SettleReads() : kEmptyReads;
    // An answer that came after its own exchange had given up must not answer this one.
    com::COM_FLUSH(nCom);
    // Each of the two waits gives up at its limit; the first one's runs from before the
    // request goes.
    Waiting wait(reads, nReadWait);
    Send(frame);
    LedReceive(true);
    if (AwaitAcceptance(frame, buffer, wait)) {
        wait.Restart();
        AwaitAnswer(cmd, frame, buffer, wait);
    }
    wait.window.End();
    LedReceive(false);
    unanswered_ = nError == 31;
    if (nError == 0) refusalsTold_.erase(cmd);
    if (nError > 0) {
        cBuffer.clear();
        ErrDisplay(cmd);
    }
    return nError == 0;
}

void TFpHcp::ReadInto(std::string& buffer, Waiting& wait) {
    int count = 0;
    buffer += Receive(count, wait.bound.NextReadMs());
    wait.bound.Read(count == 0);
}

int TFpHcp::SettleReads() const {
    const int least = (kSettleLeastMs + nReadWait - 1) / std::max(nReadWait, 1);
    return std::min(kEmptyReads, std::max(kEmptyReads / kSettleParts, least));
}

bool TFpHcp::AwaitAcceptance(const std::string& frame, std::string& buffer, Waiting& wait) {
    int transmissions = 1;
    for (;;) {
        ReadInto(buffer, wait);
        PassLateReplies(buffer);
        auto ack = buffer.find(hcp::kAck);
        if (ack != std::string::npos) {
            buffer.erase(0, ack + 1);  // what follows is the start of the answer
            return true;
        }
        if (buffer.find(hcp::kNak) != std::string::npos) {
            if (++transmissions > kTransmissions) {
                nError = 32;
                return false;
            }
            wait.Restart();
            buffer.clear();
            Send(frame);
        }
        if (wait.bound.Over()) {
            nError = 31;
            return false;
        }
    }
}

void TFpHcp::PassLateReplies(std::string& buffer) {
    static const std::string marks{hcp::kAck, hcp::kNak, hcp::kShort, hcp::kLong};
    for (std::size_t at = buffer.find_first_of(marks); at != std::string::npos;
         at = buffer.find_first_of(marks, at)) {
        if (buffer[at] == hcp::kAck || buffer[at] == hcp::kNak) return;
        const std::size_t size = hcp::WholeFrameSize(std::string_view(buffer).substr(at));
        if (size == 0) {
            ++at;
            continue;
        }
        Send(std::string(1, hcp::kAck));
        buffer.erase(at, size);
    }
}

void TFpHcp::AwaitAnswer(const std::string& cmd, const std::string& frame, std::string& buffer,
                         Waiting& wait) {
    const int width = hcp::LengthWidth(frame[0]);
    AnswerWait answer;
    const std::string request = hcp::FrameData(frame, width);
    answer.command = request.empty() ? -1 : static_cast<unsigned char>(request[0]);
    // What came with the 06 is looked at before the port is read again: a read waits for
    // bytes that may not come.
    while (!TakeAnswer(cmd, width, buffer, answer, wait)) {
        if (wait.bound.Over()) {
            nError = 31;
            return;
        }
        ReadInto(buffer, wait);
    }
}

bool TFpHcp::TakeAnswer(const std::string& cmd, int width, std::string& buffer, AnswerWait& answer,
                        Waiting& wait) {
    if (!answer.begun) {
        hcp::AnswerMark mark = hcp::FindAnswer(buffer);
        if (mark.kind == hcp::AnswerMark::kFrame) {
            buffer.erase(0, mark.pos);
            answer.begun = true;
        } else if (mark.kind == hcp::AnswerMark::kDamaged) {
            nError = 42;
            return true;
        } else if (mark.kind == hcp::AnswerMark::kStatus && mark.code > 0) {
            nError = 51;
            nErrSub = mark.code;
            return true;
        } else if (mark.kind == hcp::AnswerMark::kStatus && mark.code == 0) {
            // The command was carried out; the printer wants paper. The answer follows
            // once the cashier has seen to it.
            buffer.erase(0, mark.pos + 2);
            {
                rt::EveryBox cue;  // the cue to load paper, each time the printer wants it
                rt::MsgBox(hcp::PaperNotice(), framed::ErrorTitle(ClassName(), cmd));
            }
            wait.Restart();
            return TakeAnswer(cmd, width, buffer, answer, wait);
        }
        // A status byte whose code has not arrived waits for it.
    }
    std::size_t size = answer.begun ? hcp::FrameSize(buffer, width) : 0;
    if (size == 0 || buffer.size() < size) return false;
    // Bytes beyond the frame's length are no part of it.
    std::string frame = buffer.substr(0, size);
    if (hcp::CheckFrame(frame, width)) {
        std::string data = hcp::FrameData(frame, width);
        Send(std::string(1, hcp::kAck));
        // A reply the device sent late to an earlier request names that request's command:
        // it is passed over, and this one's awaited after it.
        if (!data.empty() && data[0] != hcp::kErrorMark &&
            static_cast<unsigned char>(data[0]) != answer.command) {
            buffer.erase(0, size);
            answer.begun = false;
            return TakeAnswer(cmd, width, buffer, answer, wait);
        }
        if (int code = hcp::ErrorFrameCode(data); code > 0) {
            nError = 51;
            nErrSub = code;
        } else if (!data.empty()) {
            cBuffer = data.substr(1);
        }
        return true;
    }
    if (++answer.badFrames > kBadFrames) {
        nError = 43;
        return true;
    }
    // The frame counts as begun: its repetition starts with the next byte.
    buffer.clear();
    Send(std::string(1, hcp::kNak));
    return false;
}

void TFpHcp::Send(const std::string& bytes) {
    LedSend(true);
    com::COM_SEND(nCom, bytes);
    LedSend(false);
}

std::string TFpHcp::Receive(int& count, int waitMs) {
    std::string bytes = waitMs < 0 ? ReadSerialLine(nCom) : ReadSerialLine(nCom, waitMs);
    count = int(bytes.size());
    return bytes;
}

std::string TFpHcp::CalcBCC(const std::string& frame) const { return hcp::CalcBcc(frame); }

void TFpHcp::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpHcp::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpHcp::ErrMsg() const { return hcp::DeviceErrorText(nErrSub); }

void TFpHcp::ErrDisplay(const std::string& cmd) {
    if (nError <= 0 || (nError == 51 && quietCode_ != 0 && nErrSub == quietCode_)) return;
    if (hushSilence_ && nError == 31) return;
    std::string message = nError == 51 ? ErrMsg() : hcp::TransportErrorText(nError);
    const std::string text = framed::ErrorText(nError, nErrSub, message);
    if (!RefusalNew(cmd, text)) return;
    rt::MsgBox(text, framed::ErrorTitle(ClassName(), cmd));
}

std::string TFpHcp::RefusalText() const {
    return nError == 51 ? "(" + std::to_string(nErrSub) + ") " + ErrMsg()
                        : hcp::TransportErrorText(nError);
}

bool TFpHcp::RefusalNew(const std::string& cmd, const std::string& text) {
    if ((cmd != kStateQuery && cmd != kTotalsQuery) || !Refused()) return true;
    auto [told, added] = refusalsTold_.try_emplace(cmd, text);
    if (added || told->second != text) {
        told->second = text;
        return true;
    }
    return false;
}

std::pair<rt::Date, std::string> TFpHcp::ByteToDat(const std::string& bytes) const {
    return hcp::ByteToDat(bytes, today_());
}

rt::Array TFpHcp::Extract(const std::vector<hcp::Field>& fields) const {
    return hcp::Extract(cBuffer, fields, today_());
}

std::string TFpHcp::FormatTxt(const std::string& text, const std::string& from,
                              const std::string& to, const std::string& caseMode) const {
    return framed::FormatTxt(aMap, text, from, to, caseMode);
}

}  // namespace vido
