/*
 * Keeps one process-wide table of dialog openers by class name: registering replaces, an empty
 * opener removes, and opening runs a copy of the stored opener.
 */
#include "vido/sale/saledialogs.h"

#include <map>

namespace vido {
namespace {

// Built on first use and shared by every caller.
std::map<std::string, SaleDialogOpener>& Openers() {
    static std::map<std::string, SaleDialogOpener> openers;
    return openers;
}

}  // namespace

void SetSaleDialogOpener(const std::string& name, SaleDialogOpener opener) {
    if (opener) Openers()[name] = std::move(opener);
    else Openers().erase(name);
}

bool OpenSaleDialog(const std::string& name, QWidget* owner) {
    auto it = Openers().find(name);
    if (it == Openers().end()) return false;
    const SaleDialogOpener opener = it->second;  // the opener may replace itself
    opener(owner);
    return true;
}

}  // namespace vido
