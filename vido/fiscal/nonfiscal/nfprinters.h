#pragma once
// The slip printer functions. Each takes the owner window, the printout (CR LF line ends),
// the connection kind (trimmed, in capitals), the port number and the serial speed, uses
// what it needs and reports nothing: a printout that cannot go out is left unprinted.

#include <string>
#include <string_view>

class QWidget;

namespace vido {

using NfPrinterFn = void (*)(QWidget* owner, const std::string& text, const std::string& kind,
                             int port, int speed);

// In a window (NfDokument).
void NFTEST(QWidget* owner, const std::string& text, const std::string& kind, int port, int speed);
// Text and 5 line ends, to the parallel or the serial port.
void NFEPSON(QWidget* owner, const std::string& text, const std::string& kind, int port, int speed);
// Text, 10 line ends and the paper cut (GS V 0), to the parallel or the serial port.
void NFTMU200(QWidget* owner, const std::string& text, const std::string& kind, int port,
              int speed);
// Each line trimmed as "=" + line + CR LF ("=" in the text as "#"), six "=" lines after;
// serial only, handshakes off.
void NFLP50(QWidget* owner, const std::string& text, const std::string& kind, int port, int speed);
// Each line trimmed and ended by LF, then ESC i ESC 30; serial only, handshakes off.
void NFEP50(QWidget* owner, const std::string& text, const std::string& kind, int port, int speed);
// Drawn on the system printer named in the settings (Settings::NfPrinter), found by its
// trimmed name without regard to case; without one a box says it is not installed.
void NFPARTNER(QWidget* owner, const std::string& text, const std::string& kind, int port,
               int speed);

// The function of that name (any case), from the fixed table of the six; null for any
// other name.
NfPrinterFn FindNfPrinter(std::string_view name);

}  // namespace vido
