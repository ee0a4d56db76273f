#pragma once
// How the closing routine asks for the buyer of a wire-transfer ("V") or credit ("E") sale.
// The buyer dialog belongs to the sale-mode dialogs; the program installs it at start.

#include <QWidget>

#include <functional>
#include <string>

namespace vido {

class TType;

// Shows the buyer dialog for kind "V" or "E" with the sale window as owner; fills `out`
// with its OutParam pairs (SIFRA, ISECAK, STAMPA) and returns its ModalResult.
using BuyerDialog = std::function<int(QWidget* owner, const std::string& tip, TType& out)>;

void SetBuyerDialog(BuyerDialog dialog);
// Not installed: every call is cancelled.
int RunBuyerDialog(QWidget* owner, const std::string& tip, TType& out);

}  // namespace vido
