/*
 * Drives a framed-protocol fiscal printer over a serial port, with model differences taken from
 * the Profile given at construction. Init resets the members and takes the port, speed and table
 * choice. Create appends the letter and tax tables and writes the profile's limits. Each exchange
 * runs Message, Pack, Send, Receive: Capture collects bytes until ETX, NAK or the time limit,
 * Check unpacks the frame into cRet and cReg, and the status bytes can turn a sound reply into
 * error 51. nError and nErrSub hold the last result, and ErrDisplay shows it unless Hushed() says
 * otherwise.
 */
#include "vido/fiscal/framed/tfpgaleb.h"

#include <algorithm>
#include <cstdlib>

#include "platform/serial/serial.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpclock.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/serialline.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace com = platform::serial;

namespace {

// Gives the time since sinceMs in hundredths of a second, the unit Capture uses for its limit.
long Hundredths(long long sinceMs) { return long((FpClock::NowMs() - sinceMs) / 10); }

}  // namespace

TFpGaleb::TFpGaleb(framed::Profile profile) : profile_(std::move(profile)) {
    // A profile without a status table gets the Galeb table, so Receive and ErrMsg can always
    // dereference it.
    if (!profile_.status) profile_.status = &framed::GalebStatusTable();
    lHs = profile_.handshake;
}

TFpGaleb::~TFpGaleb() {
    // A port still held when the driver is destroyed is closed here.
    if (heldPort_) com::COM_CLOSE(heldPort_);
}

void TFpGaleb::ResetMembers() {
    SetRx = [](bool) {};
    SetTx = [](bool) {};
    lConnected = false;
    cParity = "N";
    nDataBits = 8;
    nStop = 1;
    lHs = profile_.handshake;
    lSs = false;
    lDtr = false;
    lRts = false;
    nError = 0;
    nErrSub = 0;
    cBuffer.clear();
    cRet.clear();
    cReg.clear();
    // Set to 31 so that the first Message's NextSeq yields 0x20.
    nSEQ = 31;
    unanswered_ = false;
    hushLost_ = false;
    aMap.clear();
    aTar.clear();
}

void TFpGaleb::Init(const FpArgs& args) {
    ResetMembers();
    // Missing arguments default to port 1, 19200 baud and CpCyr false.
    nCom = args.port.IsNil() ? 1 : int(args.port.Int());
    nBaud = args.speed.IsNil() ? 19200 : int(args.speed.Int());
    CpCyr = args.cyr.IsNil() ? false : args.cyr.Bool();
}

void TFpGaleb::Create(const FpArgs& given) {
    // Unlike Init, only the arguments that are given change a value; the rest keep what Init set.
    if (!given.port.IsNil()) nCom = int(given.port.Int());
    if (!given.speed.IsNil()) nBaud = int(given.speed.Int());
    if (!given.cyr.IsNil()) CpCyr = given.cyr.Bool();
    // Appended: a second Create doubles the rows, the first matching row still decides.
    const framed::LetterMap letters = framed::DeviceLetters();
    aMap.insert(aMap.end(), letters.begin(), letters.end());
    aTar = framed::TaxLetters();
    // Without SysApp, the profile's limits are not written.
    if (SysApp)
        for (const auto& [name, value] : profile_.limits) SysApp->SetNoIVar(name, value);
}

void TFpGaleb::Destroy() {
    ResetMembers();
    nCom = 0;
    nBaud = 0;
    CpCyr = false;
}

bool TFpGaleb::Open() {
    nError = OpenDriverPort({lConnected, heldPort_}, nCom,
                            {nBaud, cParity, nDataBits, nStop, lHs, lSs, lDtr, lRts, 100});
    // Only a positive error shows a box; the call counts as success only when nError is 0.
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpGaleb::Close() {
    nError = CloseDriverPort({lConnected, heldPort_}, nCom);
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

std::pair<rt::Date, std::string> TFpGaleb::Vreme(const rt::Date&, const std::string&) {
    return GetClk();
}

bool TFpGaleb::Message(const std::string& command, const std::string& data) {
    // The sequence number advances before packing, so a repeated command goes out with a new SEQ.
    nSEQ = framed::NextSeq(nSEQ);
    std::string frame = Pack(command, data);
    // A reply that came after its own wait had ended must not answer this request.
    com::COM_FLUSH(nCom);
    Send(frame);
    return Receive(command);
}

std::string TFpGaleb::Pack(const std::string& command, const std::string& data) {
    // The command's decimal text becomes the CMD byte. It is also kept so that Capture can
    // recognise this request's own reply.
    expectCommand_ = int(std::strtol(command.c_str(), nullptr, 10));
    return framed::PackRequest(nSEQ, expectCommand_, data);
}

std::string TFpGaleb::CalcBCC(const std::string& span) { return framed::CalcBcc(span); }

void TFpGaleb::Send(const std::string& frame) {
    LedSend(true);
    com::COM_SEND(nCom, frame);
    LedSend(false);
}

bool TFpGaleb::Receive(const std::string& command) {
    LedReceive(true);
    Capture();
    LedReceive(false);
    // Transport failures (timeout, NAK, a wait that ended without a result) are reported before
    // the frame is examined.
    if (nError != 0) {
        ErrDisplay(command);
        return false;
    }
    Check();
    if (nError != 0) {
        ErrDisplay(command);
        return false;
    }
    // Only a frame that passed Check has its status tested. A device error becomes 51, with its
    // code kept in nErrSub.
    nErrSub = framed::StatusError(cReg, *profile_.status);
    if (nErrSub > 0) nError = 51;
    // ErrDisplay returns at once when nError is 0, so this call shows nothing on success.
    ErrDisplay(command);
    return nError == 0;
}

void TFpGaleb::Capture() {
    // A device that left the last request unanswered is asked for its receipt's state for
    // seconds, not the whole wait again.
    const long limit =
        expectCommand_ == 76 && unanswered_ ? std::min(nReplyTime, kSettleTime) : nReplyTime;
    nError = -1;
    nErrSub = 0;
    cBuffer.clear();
    std::string collected;
    DeviceWait wait({}, limit * 10LL);
    const long long start = FpClock::NowMs();
    // nError stays -1 until an ETX, a NAK or the timeout. If ReadSome returns false, the wait ends
    // at -1, which Receive treats as failure without a box.
    while (nError == -1) {
        if (!ReadSome(collected)) break;
        // The filter runs over all collected bytes on each pass, so a stale reply completed across
        // two reads is still removed.
        if (profile_.matchReply)
            collected = framed::DropOtherReplies(collected, nSEQ, expectCommand_);
        nError = framed::ReplyState(collected);
        // The timeout is checked only while no end byte has come, so a reply whose ETX arrives in
        // the last read still counts.
        if (nError == -1 && Hundredths(start) > limit) nError = 31;
    }
    // Kept for the next Capture, which then waits at most kSettleTime for command 76.
    unanswered_ = nError == 31;
    if (nError == 0) {
        // Only wait bytes are removed here; CheckReply then finds the fields from both ends of
        // what remains.
        cBuffer = framed::DropSyn(collected);
    } else if (!profile_.keepLastReply) {
        // No caller may take the previous exchange's reply for this one's.
        cRet.clear();
        cReg.clear();
    }
}

bool TFpGaleb::ReadSome(std::string& collected) {
    // Appends whatever the line holds; the loop's time check, not this read, ends the wait.
    collected += ReadSerialLine(nCom);
    return true;
}

// On success, cRet holds DATA and cReg the six status bytes. On failure both are emptied, even
// when the profile keeps the last reply.
void TFpGaleb::Check() { nError = framed::CheckReply(cBuffer, &cRet, &cReg); }

void TFpGaleb::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpGaleb::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpGaleb::ErrMsg() { return framed::DeviceErrorText(nErrSub, *profile_.status); }

void TFpGaleb::ErrDisplay(const std::string& command) {
    // Zero or negative errors, and a hushed driver, show no box.
    if (nError <= 0 || Hushed()) return;
    // A profile's own transport texts replace the serial-port ones.
    auto transport = profile_.transportText ? profile_.transportText : framed::SerialErrorText;
    std::string message = nError == 51 ? ErrMsg() : transport(nError);
    rt::MsgBox(framed::ErrorText(nError, nErrSub, message, profile_.numberedBox),
               profile_.boxTitle.empty() ? framed::ErrorTitle(profile_.label, command)
                                         : profile_.boxTitle);
}

std::string TFpGaleb::FormatTxt(const std::string& text, const std::string& from,
                                const std::string& to, const std::string& caseMode) {
    // Uses the letter rows Create appended, so text conversion needs Create to have run first.
    return framed::FormatTxt(aMap, text, from, to, caseMode);
}

rt::Array TFpGaleb::Extract(const std::string& types, const std::string& separator) {
    // Reads the last sound reply's DATA in cRet. Extract may rewrite cRet when it inserts a
    // missing comma after a leading logical field.
    return framed::Extract(cRet, types, separator);
}

}  // namespace vido
