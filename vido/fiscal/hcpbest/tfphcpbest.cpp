#include "vido/fiscal/hcpbest/tfphcpbest.h"

#include <QCoreApplication>

#include "platform/socket/socket.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestlink.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"

namespace vido {

namespace net = platform::socket;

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
    nError = nErrSub = nErrFp = 0;
    aError.clear();
    aErrSub.clear();
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

bool TFpHcpBest::Open() { return true; }

bool TFpHcpBest::Close() { return true; }

bool TFpHcpBest::Message(const std::string& command) {
    if (!iOpen()) {
        ErrDisplay();
        return false;
    }
    bool result = false;
    if (!Send(command)) {
        ErrDisplay();
    } else if (Receive()) {
        result = true;
    } else {
        ErrDisplay();
    }
    if (!iClose()) ErrDisplay();
    return result;
}

bool TFpHcpBest::iOpen() {
    nError = nErrSub = 0;
    int error = 0;
    if (lConnected) {
        nError = 1;
    } else if (nSocket = net::SOCKETNEW(net::kAfInet, net::kSockStream, 0, error); error != 0) {
        nError = 2;
        nErrSub = error;
    } else {
        if (!net::SOCKETSETOPTION(nSocket, net::kSoOobInline, 1)) {
            nError = 3;
        } else if (net::SOCKETCONNECT(nSocket, net::kAfInet, cHost, nPort, error,
                                      hcpbest::ConnectWait());
                   error == 0) {
            lConnected = true;
        } else {
            nError = 4;
            nErrSub = error;
        }
        // A socket that did not connect is not kept for the next message.
        if (nError != 0) net::SOCKETCLOSE(nSocket, error);
    }
    if (nError > 0) nError += 10;
    return nError == 0;
}

bool TFpHcpBest::Send(const std::string& command) {
    LedSend(true);
    nError = nErrSub = nErrFp = 0;
    int error = 0;
    net::SOCKETSEND(nSocket, command, long(command.size()), 0, error);
    if (error == 0) net::SOCKETSHUTDOWN(nSocket, net::kShutSend, error);
    if (error != 0) {
        nError = 30;
        nErrSub = error;
    }
    LedSend(false);
    return nError == 0;
}

bool TFpHcpBest::Receive() {
    LedReceive(true);
    nError = nErrSub = nErrFp = 0;
    // The lamps repaint while the service works; the cashier's keys wait.
    auto repaint = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hcpbest::ReadOutcome read = hcpbest::ReadToEnd(nSocket, hcpbest::ReadWait(), repaint);
    if (read.error != 0) {
        nError = 30;
        nErrSub = read.error;
    }
    cBuffer = nError > 0 ? std::string() : rt::AllTrim(read.bytes);
    if (nError == 0) {
        hcpbest::Verdict verdict = hcpbest::Judge(cBuffer);
        nError = verdict.error;
        nErrFp = verdict.errFp;
    }
    LedReceive(false);
    return nError == 0;
}

bool TFpHcpBest::iClose() {
    nError = nErrSub = 0;
    int error = 0;
    if (!lConnected) {
        nError = 1;
    } else if (net::SOCKETCLOSE(nSocket, error)) {
        lConnected = false;
    } else {
        nError = 2;
        nErrSub = error;
    }
    if (nError > 0) nError += 20;
    return nError == 0;
}

std::vector<hcpbest::XmlRow> TFpHcpBest::ReadTagAttr(const std::string& tag,
                                                     const std::vector<std::string>& names) const {
    return hcpbest::ReadTagAttr(cBuffer, tag, names);
}

std::vector<hcpbest::XmlRow> TFpHcpBest::ReadTagAttr2(const std::string& tag,
                                                      const std::vector<std::string>& names) const {
    return hcpbest::ReadTagAttr2(cBuffer, tag, names);
}

void TFpHcpBest::ErrDisplay() const {
    rt::MsgBox(hcpbest::ErrorBoxText(nError, nErrSub, nErrFp, aError, aErrSub, aErrFp), "Greska");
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
    if (!Message(hcpbest::StateQuery())) return {rt::Date(), ""};
    auto rows = ReadTagAttr("STANJE_KASE", {"VREME"});
    // Exactly one state child carries the clock; anything else reads as no clock.
    return hcpbest::ClockOf(rows.size() == 1 ? rows.front().front() : std::string());
}

rt::Value TFpHcpBest::Racun(QWidget*, const std::string&, TType& pay) {
    return FpRacunResult(pay, false, "Uredjaj " + ClassName() + " ne podrzava operaciju Racun.");
}

FpPrinted TFpHcpBest::Printed(long long, rt::Money) { return FpPrinted::No; }

}  // namespace vido
