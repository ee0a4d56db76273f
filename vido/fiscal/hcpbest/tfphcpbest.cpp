#include "vido/fiscal/hcpbest/tfphcpbest.h"

#include <QElapsedTimer>

#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"
#include "vido/fiscal/xmlscan.h"
#include "vido/shell/devicewait.h"

namespace vido {

namespace {

// A host or port the settings really give; blank host and port 0 count as none.
bool GivesHost(const rt::Value& ip) { return !ip.IsNil() && !rt::AllTrim(ip.Text()).empty(); }
bool GivesPort(const rt::Value& port) { return !port.IsNil() && port.Int() > 0; }

}  // namespace

void TFpHcpBest::Init(const FpArgs& args) {
    cHost = GivesHost(args.ip) ? rt::AllTrim(args.ip.Text()) : hcpbest::kDefaultHost;
    nPort = GivesPort(args.port) ? int(args.port.Int()) : hcpbest::kDefaultPort;
    lConnected = false;
    nSocket = 0;
    cBuffer.clear();
    nError = nErrSub = nErrFp = 0;
    aError.clear();
    aErrSub.clear();
    aErrFp.clear();
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

void TFpHcpBest::Create(const FpArgs& given) {
    if (GivesHost(given.ip)) cHost = rt::AllTrim(given.ip.Text());
    if (GivesPort(given.port)) nPort = int(given.port.Int());
    aError = hcpbest::TransportErrors();
    aErrFp = hcpbest::DeviceErrors();
    aErrSub = hcpbest::SocketErrors();
}

void TFpHcpBest::Destroy() {
    cHost.clear();
    nPort = 0;
    cBuffer.clear();
    reply_ = {};
    nError = nErrSub = nErrFp = 0;
    aError.clear();
    aErrSub.clear();
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

// A silent service: the state query's connection and the wait for its reply.
long long TFpHcpBest::CheckLimitMs() const {
    return 1LL * hcpbest::ConnectWait() + hcpbest::QueryWait() + kCheckSlackMs;
}

bool TFpHcpBest::Open() { return true; }

bool TFpHcpBest::Close() { return true; }

bool TFpHcpBest::Message(const std::string& command, int settled, Awaited awaited) {
    last_ = Sent::Not;
    refusal_.clear();
    // One wait from the connection to the reply: its window says the longest all of it may
    // take, the state query that settles a lost reply included.
    const hcpbest::MessageWaits waits =
        hcpbest::WaitsOf(awaited.waitMs > 0 ? awaited.waitMs : hcpbest::ReadWait(),
                         awaited.settleMs, awaited.settles, hcpbest::ConnectWait());
    DeviceWait wait(awaited.what, waits.wholeMs);
    QElapsedTimer clock;
    clock.start();
    if (!iOpen(waits.connectMs)) {
        wait.End();
        ErrDisplay();
        return false;
    }
    // Connected: the reply's wait is what is left.
    const hcpbest::ReplyWait reply = hcpbest::ReplyWaitAfter(waits, clock.elapsed());
    wait.Then(awaited.what, reply.shownMs);
    const bool sent = Send(command);
    const bool received = sent && Receive(reply.waitMs);
    // The wait is over before a box of its own comes.
    wait.End();
    bool result = false;
    if (!sent) {
        ErrDisplay();
    } else if (received) {
        result = true;
        last_ = Sent::Done;
    } else {
        // Only a reply that reads is a refusal; an empty or broken one is a lost reply.
        last_ = nError == 40 && reply_.wellFormed ? Sent::Refused : Sent::Lost;
        if (settled != 0 && last_ == Sent::Refused && nErrFp == settled) refusal_ = ErrText();
        else if (!(awaited.silenceTold && last_ == Sent::Lost)) ErrDisplay();
    }
    if (!iClose()) ErrDisplay();
    return result;
}

bool TFpHcpBest::iOpen(int connectMs) {
    nError = nErrSub = 0;
    if (lConnected) {
        nError = 11;
    } else {
        link_.SetConnectWait(connectMs > 0 ? connectMs : hcpbest::ConnectWait());
        nError = link_.Connect(cHost, nPort);
        nErrSub = link_.NetError();
        nSocket = link_.Socket();
        lConnected = link_.Connected();
    }
    return nError == 0;
}

bool TFpHcpBest::Send(const std::string& command) {
    LedSend(true);
    nError = nErrSub = nErrFp = 0;
    if (link_.Send(command) != 0 || link_.ShutdownSend() != 0) {
        nError = 30;
        nErrSub = link_.NetError();
    }
    LedSend(false);
    return nError == 0;
}

bool TFpHcpBest::Receive(int wait) {
    LedReceive(true);
    nError = nErrSub = nErrFp = 0;
    notStarted_ = false;
    // The reply is over once its root element closes, whether or not the service then
    // closes the connection; one nesting or growing past any honest reply is cut off.
    XmlScan scan(hcpbest::ReplyBounds());
    FpReplyEnd ending{hcpbest::kMaxReplyBytes, [&scan](std::string_view collected) {
                          scan.Feed(collected);
                          return scan.Whole() || scan.Refused();
                      }};
    std::string reply;
    // The lamps repaint while the service works; the message's wait names what is awaited.
    if (link_.ReceiveToEnd(reply, wait, nullptr, ending) != 0) {
        nError = 30;
        nErrSub = link_.NetError();
    }
    cBuffer = nError > 0 ? std::string() : rt::AllTrim(reply);
    reply_ = hcpbest::ParseReply(cBuffer);
    if (nError == 0) {
        hcpbest::Verdict verdict = hcpbest::Judge(reply_);
        nError = verdict.error;
        nErrFp = verdict.errFp;
        notStarted_ = verdict.notStarted;
    }
    LedReceive(false);
    return nError == 0;
}

bool TFpHcpBest::iClose() {
    nError = nErrSub = 0;
    if (!lConnected) {
        nError = 21;
    } else {
        nError = link_.Disconnect();
        nErrSub = link_.NetError();
        lConnected = link_.Connected();
    }
    return nError == 0;
}

std::vector<hcpbest::XmlRow> TFpHcpBest::ReadTagAttr(const std::string& tag,
                                                     const std::vector<std::string>& names) const {
    return hcpbest::ReadTagAttr(reply_, tag, names);
}

std::vector<hcpbest::XmlRow> TFpHcpBest::ReadTagAttr2(const std::string& tag,
                                                      const std::vector<std::string>& names) const {
    return hcpbest::ReadTagAttr2(reply_, tag, names);
}

void TFpHcpBest::ErrDisplay() const { rt::MsgBox(ErrText(), "Greska"); }

std::string TFpHcpBest::ErrText() const {
    return hcpbest::ErrorBoxText(nError, nErrSub, nErrFp, aError, aErrSub, aErrFp);
}

TFpHcpBest& TFpHcpBest::LedSend(bool on) {
    if (SetTx) SetTx(on);
    return *this;
}

TFpHcpBest& TFpHcpBest::LedReceive(bool on) {
    if (SetRx) SetRx(on);
    return *this;
}

std::pair<rt::Date, std::string> TFpHcpBest::Vreme(const rt::Date&, const std::string&) {
    if (!Message(hcpbest::StateQuery(), 0, {hcpbest::QueryWait(), false, hcpbest::kStateAwaited}))
        return {rt::Date(), ""};
    auto rows = ReadTagAttr("STANJE_KASE", {"VREME"});
    // Exactly one state child carries the clock; anything else reads as no clock.
    return hcpbest::ClockOf(rows.size() == 1 ? rows.front().front() : std::string());
}

}  // namespace vido
