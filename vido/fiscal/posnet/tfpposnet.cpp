#include "vido/fiscal/posnet/tfpposnet.h"

#include <chrono>
#include <cmath>

#include "platform/serial/serial.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/fiscal/posnet/posnetsettings.h"
#include "vido/fiscal/serialline.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace com = platform::serial;

namespace {

// Seconds of silence before the question whether to wait on, and how much longer "Da" waits.
constexpr double kAskEvery = 30;
constexpr const char* kWaitQuestion =
    "Uradjaj se nije odazvao zadnjih 30 sekundi !;Sacekati jos 30 sekundi ?";

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TFpPosNet::~TFpPosNet() {
    if (heldPort_) com::COM_CLOSE(heldPort_);
}

void TFpPosNet::ResetMembers() {
    SetRx = [](bool) {};
    SetTx = [](bool) {};
    lConnected = false;
    cParity = "N";
    nDataBits = 8;
    nStop = 1;
    lHs = false;
    lSs = true;
    lDtr = false;
    lRts = false;
    aMap.clear();
    nError = 0;
    if (!clock_) clock_ = SteadySeconds;
}

void TFpPosNet::Init(const FpArgs& args) {
    ResetMembers();
    nCom = args.port.IsNil() ? 1 : int(args.port.Int());
    nBaud = args.speed.IsNil() ? 19200 : int(args.speed.Int());
    CpCyr = args.cyr.IsNil() ? false : args.cyr.Bool();
    nReportWait = posnet::ReportWait();
    nStatusWait = posnet::StatusWait();
}

void TFpPosNet::Create(const FpArgs& given) {
    if (!given.port.IsNil()) nCom = int(given.port.Int());
    if (!given.speed.IsNil()) nBaud = int(given.speed.Int());
    if (!given.cyr.IsNil()) CpCyr = given.cyr.Bool();
    auto letters = posnet::DeviceLetters();
    aMap.insert(aMap.end(), letters.begin(), letters.end());
}

void TFpPosNet::Destroy() {
    ResetMembers();
    nCom = 0;
    nBaud = 0;
    CpCyr = false;
}

// A silent device: the clock read waits this long before it asks the cashier.
long long TFpPosNet::CheckLimitMs() const {
    return static_cast<long long>(kAskEvery * 1000) + kCheckSlackMs;
}

bool TFpPosNet::Open() {
    SerialLine line{.baud = nBaud,
                    .parity = cParity,
                    .dataBits = nDataBits,
                    .stopBits = nStop,
                    .hardware = lHs,
                    .software = lSs,
                    .dtr = lDtr,
                    .rts = lRts,
                    .readWaitMs = 100,
                    .modemLines = false};
    nError = OpenDriverPort({lConnected, heldPort_}, nCom, line);
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpPosNet::Close() {
    nError = CloseDriverPort({lConnected, heldPort_}, nCom);
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

posnet::Reply TFpPosNet::Exchange(const std::string& command, const posnet::Params& params) {
    if (const posnet::Param* wide = posnet::Oversized(params)) {
        rt::MsgBox(
            posnet::DeviceErrorText(command, "?", "Vrednost van opsega uredjaja: " + wide->text),
            "Paznja");
        return {posnet::Reply::Kind::Refused, {}};
    }
    return MsgSndRcv(MsgPack(command, params));
}

posnet::Reply TFpPosNet::MsgSndRcv(const std::string& frame) {
    // A reply that came after its own wait had ended must not answer this frame.
    com::COM_FLUSH(nCom);
    awaited_ = posnet::FrameCommand(frame);
    Send(frame);
    const std::string reply = Receive(posnet::IsReportCommand(frame));
    posnet::Reply result{posnet::Reply::Kind::Fields, MsgUnPack(reply)};
    if (posnet::FrameCommand(reply) != posnet::kAckCommand) return result;

    const std::string answered = reply.size() >= 6 ? reply.substr(4, 2) : "";
    if (result.fields.size() < 2) {
        // No code to go by: the command cannot count as carried out.
        rt::MsgBox(posnet::DeviceErrorText(answered, "?", posnet::ErrMsg(-1)), "Paznja");
        return {posnet::Reply::Kind::Refused, {}};
    }
    const rt::Value& field = result.fields[1];
    // A code no device gives is no acceptance either.
    const auto code = WholeWithin(
        field.IsNumber() ? field.Double() : STRTONUM(field.Text()).value(), -99'999, 99'999);
    if (!code) {
        rt::MsgBox(posnet::DeviceErrorText(answered, "?", posnet::ErrMsg(-1)), "Paznja");
        return {posnet::Reply::Kind::Refused, {}};
    }
    if (*code <= 0) return {posnet::Reply::Kind::Accepted, {}};
    rt::MsgBox(posnet::DeviceErrorText(answered, std::to_string(*code), ErrMsg(*code)), "Paznja");
    return {posnet::Reply::Kind::Refused, {}};
}

void TFpPosNet::Send(const std::string& frame) {
    LedSend(true);
    com::COM_SEND(nCom, frame);
    LedSend(false);
}

std::string TFpPosNet::Receive(bool noLimit) {
    nError = 0;
    LedReceive(true);
    std::string reply = Capture(noLimit);
    if (reply.empty()) nError = 31;
    LedReceive(false);
    if (nError == 0) Check(reply);
    // On the sale's road the receipt's stop tells a silence, once, with what to do.
    if (nError != 0 && !(saleRoad_ && nError == 31)) ErrDisplay();
    return reply;
}

std::string TFpPosNet::Capture(bool noLimit) {
    std::string buffer;
    // The reports are awaited long; on the sale's road the state query right after an
    // unanswered command seconds; any other command the exchange limit.
    const bool settling = saleRoad_ && unanswered_ && awaited_ == "*i";
    double wait = noLimit ? nReportWait : settling ? kSettleWait : kAskEvery;
    bool asked = false;
    double start = Now();
    DeviceWait device({}, static_cast<long long>(wait * 1000));
    for (;;) {
        buffer += ReadSerialLine(nCom);
        const std::size_t end = posnet::FrameLength(buffer);
        if (end != std::string::npos &&
            posnet::AcknowledgesOther(std::string_view(buffer).substr(0, end), awaited_)) {
            // A late answer to an earlier request: this one's is still to come.
            buffer.erase(0, end);
            continue;
        }
        if (end != std::string::npos) {
            // Bytes behind the end mark are no part of this reply.
            buffer.resize(end);
            nError = 0;
            unanswered_ = false;
            return buffer;
        }
        if (Now() - start < wait) continue;
        // One limit for the whole wait: the cashier may wait the question's 30 seconds more,
        // once. The sale's road does not ask: its stop says what happens to the sale.
        if (!saleRoad_ && !asked && ALERTBOX(nullptr, "Paznja", kWaitQuestion, {"Da", "Ne"}) == 1) {
            asked = true;
            wait = kAskEvery;
            start = Now();
            device.Then({}, static_cast<long long>(wait * 1000));
            continue;
        }
        // Half a frame is no reply: the line went silent, the device refused nothing.
        nError = 31;
        unanswered_ = true;
        return {};
    }
}

void TFpPosNet::Check(const std::string& reply) {
    if (!posnet::ChecksumOk(reply)) nError = 41;
}

void TFpPosNet::ErrDisplay() {
    if (nError != 0) rt::MsgBox(posnet::TransportErrorText(nError), "Greska !");
}

void TFpPosNet::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpPosNet::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpPosNet::FormatTxt(const std::string& text, const std::string& from,
                                 const std::string& to, const std::string& caseMode) const {
    return posnet::FormatTxt(aMap, text, from, to, caseMode);
}

std::string TFpPosNet::DeviceText(const std::string& text) const {
    return FormatTxt(text, framed::kCp852, CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "*");
}

}  // namespace vido
