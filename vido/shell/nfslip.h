#pragma once
// The non-fiscal slip of a stored document, printed on the configured slip printer
// (SysPos:NFP_Driver) instead of a fiscal receipt. The sale window asks for it here; the
// slip printers live above the shell and the program installs them at start.

#include <string>

class QWidget;

namespace vido {

class NfSlipPrinter {
public:
    virtual ~NfSlipPrinter() = default;
    // Builds and prints the slip of the vido_stav lines stored under dokId.
    virtual void Print(QWidget* owner, const std::string& dokId) = 0;
};

// Installs the slip printer (not owned); returns the one installed before.
NfSlipPrinter* SetNfSlipPrinter(NfSlipPrinter* printer);

// True when the settings row says the register has no slip printer: NFP_Driver, trimmed,
// begins with "NfNoPrinter".
bool NoNfPrinter();

// Nothing for "NfNoPrinter" or while no printer is installed.
void PrintNfSlip(QWidget* owner, const std::string& dokId);

}  // namespace vido
