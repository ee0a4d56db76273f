/*
 * Carries TFpGaleb's framed messages over TCP, one connection per message: Message connects with
 * iOpen, sends the packed frame, reads through ReadSome and disconnects with iClose. The host
 * comes from the call's address or the settings file, the port from the call or kDefaultPort.
 * Failures are kept in nError, nErrSub and nErrNet, which ErrDisplay turns into a box using
 * NetErrorText. The upkeep options add any article the device lacks and reprice one it holds at a
 * different price.
 */
#include "vido/fiscal/framed/tfpgen200n.h"

#include <QSettings>

#include "platform/socket/socketerrors.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/shell/settings.h"

namespace vido {

namespace net = platform::socket;

namespace {

std::string DefaultHost() {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    std::string host = rt::AllTrim(
        ini.value(TFpGen200n::kHostKey, TFpGen200n::kDefaultHost).toString().toStdString());
    // A blank setting falls back to the default host, as a missing key does.
    return host.empty() ? TFpGen200n::kDefaultHost : host;
}

}  // namespace

namespace framed {

std::string NetErrorText(int error) {
    switch (error) {
        case 11: return "NET port je vec otvoren";
        case 12: return "NET port se ne moze konfigurisati";
        case 13: return "NET port se ne moze otvoriti";
        case 14: return "NET port se ne moze inicirati";
        case 21: return "NET port nije otvoren";
        case 22: return "NET port se ne moze zatvoriti";
        case 31:
        case 32:
        case 41:
        case 42:
        // These codes share the serial driver's texts.
        case 43: return SerialErrorText(error);
        // The text ends in a colon because ErrDisplay appends the socket error number and its
        // text.
        case 61: return "Mrezna greska:";
        default: return "Nepoznata greska";
    }
}

}  // namespace framed

namespace {

framed::Profile NetProfile() {
    framed::Profile p = framed::GalebProfile();
    // Only the display's character table differs from the Galeb profile.
    p.displayTable = framed::kCpFprLat;
    return p;
}

}  // namespace

TFpGen200n::TFpGen200n() : TFpGaleb(NetProfile()) {}

void TFpGen200n::Init(const FpArgs& args) {
    TFpGaleb::Init(args);
    nSocket = 0;
    nErrNet = 0;
    // A nil address or port falls back to the settings host or kDefaultPort.
    cHost = args.ip.IsNil() ? DefaultHost() : rt::AllTrim(args.ip.Text());
    nPort = args.port.IsNil() ? kDefaultPort : int(args.port.Int());
}

void TFpGen200n::Create(const FpArgs& given) {
    TFpGaleb::Create(given);
    // Only values actually given replace what Init chose.
    if (!given.ip.IsNil()) cHost = rt::AllTrim(given.ip.Text());
    if (!given.port.IsNil()) nPort = int(given.port.Int());
}

void TFpGen200n::Destroy() {
    TFpGaleb::Destroy();
    nSocket = 0;
    cHost.clear();
    nPort = 0;
    nErrNet = 0;
}

// True only when a connection both opens and closes, so none is left open.
bool TFpGen200n::Open() { return iOpen() && iClose(); }

bool TFpGen200n::Close() { return true; }

bool TFpGen200n::iOpen() {
    nError = nErrSub = nErrNet = 0;
    // An existing connection counts as error 11 instead of being reused.
    nError = lConnected ? 11 : link_.Connect(cHost, nPort);
    nSocket = link_.Socket();
    lConnected = link_.Connected();
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpGen200n::iClose() {
    nError = nErrSub = nErrNet = 0;
    if (!lConnected) {
        nError = 21;
    } else {
        nError = link_.Disconnect();
        lConnected = link_.Connected();
    }
    if (nError > 0) ErrDisplay();
    return nError == 0;
}

bool TFpGen200n::Message(const std::string& command, const std::string& data) {
    if (!iOpen()) return false;
    // The sequence advances before packing, so each frame carries a new number.
    nSEQ = framed::NextSeq(nSEQ);
    Send(Pack(command, data));
    bool result = false;
    if (nError != 0) {
        ErrDisplay(command);
    } else {
        result = Receive(command);
    }
    // The commands tell a silent device from a device report by the exchange's error, so
    // it outlives a good close.
    int error = nError, errSub = nErrSub, errNet = nErrNet;
    // A failed close keeps its own error in place of the exchange's.
    if (iClose()) {
        nError = error;
        nErrSub = errSub;
        nErrNet = errNet;
    }
    return result;
}

void TFpGen200n::Send(const std::string& frame) {
    LedSend(true);
    nError = nErrSub = 0;
    nError = link_.Send(frame);
    // The socket error is stored beside nError so ErrDisplay can add its text for code 61.
    nErrNet = link_.NetError();
    LedSend(false);
}

void TFpGen200n::Capture() {
    // A capture starts with no socket error left from an earlier exchange.
    nErrNet = 0;
    TFpGaleb::Capture();
}

bool TFpGen200n::ReadSome(std::string& collected) {
    const int error = link_.Receive(collected);
    // A nonzero receive error ends the read and is kept for ErrDisplay.
    if (error == 0) return true;
    nError = error;
    nErrNet = link_.NetError();
    return false;
}

std::string TFpGen200n::ErrNet() const { return net::SocketErrorText(nErrNet); }

void TFpGen200n::ErrDisplay(const std::string& command) {
    if (nError <= 0 || Hushed()) return;
    // For 51 the device's own message is shown instead of a transport text.
    std::string message = nError == 51 ? ErrMsg() : framed::NetErrorText(nError);
    if (nError == 61) message += "\r\n(" + std::to_string(nErrNet) + ") " + ErrNet();
    rt::MsgBox(framed::ErrorText(nError, nErrSub, message),
               framed::ErrorTitle(ClassName(), command));
}

FpArtikliUpkeep::Options TFpGen200n::UpkeepOptions() {
    FpArtikliUpkeep::Options o = TFpGaleb::UpkeepOptions();
    o.rows = FpArtikliUpkeep::Rows::All;
    o.numbering = FpArtikliUpkeep::Numbering::Code;
    o.program = [this](const FpMirrorRow& row) {
        // A failed read is no answer: the article is programmed, which reports its own
        // failure.
        const rt::Value held = PluGet(row.plu);
        // An empty read is taken as an article the device lacks, so it is added with name, unit,
        // tax and price.
        if (held.Size() == 0) return PluAdd(row.plu, row.naziv, row.jm, row.tarifa, row.cena);
        // Held at another price, the device would sell it there: its total would then
        // differ from the receipt's lines and the receipt could not be stored.
        return rt::Money::FromValue(held[4]) == row.cena || PluPrc(row.plu, row.cena);
    };
    return o;
}

}  // namespace vido
