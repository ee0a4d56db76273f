#pragma once
// Pays in the payment dialog as the cashier does: the amount typed into the cash field,
// then End.

#include <QApplication>

#include <string>

#include "platform/gui/keys.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tnaplata.h"

namespace vt {

inline void PayCash(vido::TNaplata* pay, const std::string& amount) {
    pay->EdtGot->setFocus();
    pay->EdtGot->selectAll();
    for (char c : amount) platform::SendKey(pay->EdtGot, c, true);
    platform::SendKey(QApplication::focusWidget(), platform::K_END);
}

}  // namespace vt
