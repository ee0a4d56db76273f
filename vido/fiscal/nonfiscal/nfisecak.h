#pragma once
// The pro-forma printout of a stored document on the slip printer the settings row names
// (SysPos:NFP_Driver, NFP_Type, NFP_Port, NFP_Speed), for a document that gets no fiscal
// receipt.

#include <string>

class QWidget;

namespace vido {

// Nothing at all for "NfNoPrinter". An empty or unknown printer name prints nothing and
// says so on standard error; a document whose lines cannot be read prints nothing (the
// connection has shown why).
void NFISECAK(QWidget* owner, const std::string& dokId);

// Makes NFISECAK the slip printer the sale window calls (vido/shell/nfslip.h).
void InstallNfisecak();

}  // namespace vido
