/*
 * Keeps the one slip printer pointer in a function-local static, without owning it. Printing goes
 * to that printer unless the settings row names no slip printer.
 */
#include "vido/shell/nfslip.h"

#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/hooks.h"

namespace vido {

namespace {
NfSlipPrinter*& Installed() {
    static NfSlipPrinter* printer = nullptr;
    return printer;
}
}  // namespace

const HookEntry kNfSlipPrinterHook("SetNfSlipPrinter", [] { return Installed() != nullptr; });

NfSlipPrinter* SetNfSlipPrinter(NfSlipPrinter* printer) {
    NfSlipPrinter* before = Installed();
    Installed() = printer;
    return before;
}

bool NoNfPrinter() {
    const rt::Value driver = SysPos ? SysPos->Get("NFP_Driver") : rt::Value();
    // rfind at position 0 is a prefix test, so "NfNoPrinter2" also matches; a value that is not
    // text gives false.
    return driver.IsText() && rt::AllTrim(driver.Text()).rfind("NfNoPrinter", 0) == 0;
}

void PrintNfSlip(QWidget* owner, const std::string& dokId) {
    if (NoNfPrinter()) return;
    if (Installed()) Installed()->Print(owner, dokId);
}

}  // namespace vido
