/*
 * Prints a non-fiscal slip through a printer object installed at run time, unless the register's
 * NFP_Driver is NfNoPrinter.
 */
#include "vido/sale/nfisecak.h"

#include "runtime/text.h"
#include "vido/data/sysrecords.h"

namespace vido {

namespace {
NfSlipPrinter*& Installed() {
    static NfSlipPrinter* printer = nullptr;
    return printer;
}
}  // namespace

// Returns the printer installed before, so the caller can put it back.
NfSlipPrinter* SetNfSlipPrinter(NfSlipPrinter* printer) {
    NfSlipPrinter* before = Installed();
    Installed() = printer;
    return before;
}

void NFISECAK(QWidget* owner, const std::string& dokId) {
    const rt::Value driver = SysPos->Get("NFP_Driver");
    if (driver.IsText() && rt::AllTrim(driver.Text()) == "NfNoPrinter") return;
    // With no printer installed the call does nothing.
    if (Installed()) Installed()->Print(owner, dokId);
}

}  // namespace vido
