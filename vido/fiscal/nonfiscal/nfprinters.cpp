#include "vido/fiscal/nonfiscal/nfprinters.h"

#include <vector>

#include "platform/print/textprinter.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/nonfiscal/nfdokument.h"
#include "vido/fiscal/nonfiscal/nfports.h"
#include "vido/shell/settings.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

constexpr const char* kCrLf = "\r\n";

// The raw printers: the data to the parallel port or the serial port, as the kind says.
void ToPort(const std::string& data, const std::string& kind, int port, int speed) {
    if (NfParallelKind(kind)) NfSendParallel(data, port);
    else if (NfSerialKind(kind)) NfSendSerial(data, port, speed, false);
}

// The printout's lines, each trimmed (lines without a line end of their own run into
// the next); the final line end opens no further line.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out;
    const rt::Value pieces = READDEFFROMSTRING(rt::StrTran(text, kCrLf, ";"), ";", "NE");
    for (std::size_t i = 1; i <= pieces.Size(); ++i) out.push_back(pieces[i].ToText());
    return out;
}

}  // namespace

void NFTEST(QWidget* owner, const std::string& text, const std::string&, int, int) {
    ShowNfDokument(owner, text);
}

void NFEPSON(QWidget*, const std::string& text, const std::string& kind, int port, int speed) {
    ToPort(text + rt::Replicate(kCrLf, 5), kind, port, speed);
}

void NFTMU200(QWidget*, const std::string& text, const std::string& kind, int port, int speed) {
    ToPort(text + rt::Replicate(kCrLf, 10) + "\x1D\x56\x30", kind, port, speed);
}

void NFLP50(QWidget*, const std::string& text, const std::string& kind, int port, int speed) {
    if (!NfSerialKind(kind)) return;
    std::string data;
    for (const std::string& piece : Pieces(rt::StrTran(text, "=", "#")))
        data += "=" + piece + kCrLf;
    data += rt::Replicate(std::string("=") + kCrLf, 6);
    NfSendSerial(data, port, speed, true);
}

void NFEP50(QWidget*, const std::string& text, const std::string& kind, int port, int speed) {
    if (!NfSerialKind(kind)) return;
    std::string data;
    for (const std::string& piece : Pieces(text)) data += piece + "\n";
    data += "\x1Bi\x1B\x1E";
    NfSendSerial(data, port, speed, true);
}

void NFPARTNER(QWidget*, const std::string& text, const std::string&, int, int) {
    const std::string wanted = Settings().NfPrinter();
    platform::print::TextPrinter& printers = platform::print::CurrentTextPrinter();
    for (const std::string& name : printers.PrinterNames()) {
        if (!rt::EqualsNoCase(rt::AllTrim(name), rt::AllTrim(wanted))) continue;
        // The text output opens with a line end; the cut command after the line ends
        // cannot be drawn and is left out.
        printers.PrintText(name, kCrLf + text + rt::Replicate(kCrLf, 4));
        return;
    }
    rt::MsgBox("'" + wanted + "' nije instaliran.", "Paznja");
}

NfPrinterFn FindNfPrinter(std::string_view name) {
    static constexpr struct {
        const char* key;
        NfPrinterFn fn;
    } kPrinters[] = {
        {"NFTEST", NFTEST}, {"NFEPSON", NFEPSON}, {"NFTMU200", NFTMU200},
        {"NFLP50", NFLP50}, {"NFEP50", NFEP50},   {"NFPARTNER", NFPARTNER},
    };
    for (const auto& p : kPrinters)
        if (rt::EqualsNoCase(name, p.key)) return p.fn;
    return nullptr;
}

}  // namespace vido
