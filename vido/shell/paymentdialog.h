#pragma once
// The payment dialog a fiscal driver opens to correct a payment to the amount its device
// reports ("Korektura placanja"). It belongs to the sale screens, above the shell and the
// drivers; the program installs it at start. Until then there is none to open.

#include <functional>
#include <string>

class QWidget;

namespace vido {

class TType;

// Runs the dialog over owner on the record pay (Izn, Got, Cek, Kre, Rac, Upl), the field
// named by focusField ('G' cash, 'C' cheque, 'K' card) first. Returns 1 when the cashier
// confirmed an accepted payment; pay then holds it. Left before any confirmation, pay
// comes back empty.
using PaymentDialog =
    std::function<int(QWidget* owner, const std::string& title, TType& pay, char focusField)>;
void SetPaymentDialog(PaymentDialog dialog);
bool HasPaymentDialog();
// The installed dialog's result; 0 with pay untouched when none is installed.
int RunPaymentDialog(QWidget* owner, const std::string& title, TType& pay, char focusField);

}  // namespace vido
