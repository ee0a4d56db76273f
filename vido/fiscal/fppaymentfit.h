#pragma once
// A payment record fitted to the amount due that the device reports (Izn already holds it)
// before the payment is sent. The record is kept when the payment check (POVRACAJ) accepts
// it. Otherwise a record with a transfer part becomes all transfer at the amount due, with
// the box "Korektura placanja sa automatskim zatvaranjem." under "Paznja"; any other opens
// the payment dialog "Korektura placanja" until the cashier confirms an accepted payment
// (a dialog left before any confirmation keeps the record as it was and opens again).

#include <QPointer>
#include <QWidget>

#include "runtime/money.h"

namespace vido {

class TType;

enum class FpFit {
    Accepted,   // the record passed the check as it was
    Transfer,   // made all transfer
    Corrected,  // confirmed in the dialog
    NoDialog,   // refused and no dialog installed: the record stays as it was
};

FpFit FpPaymentFit(const QPointer<QWidget>& owner, TType& pay);

// A part of the payment record (Izn, Got, Cek, Kre, Rac, Upl, Pov) as money, and set.
rt::Money FpPayPart(const TType& pay, const char* name);
void FpSetPayPart(TType& pay, const char* name, rt::Money amount);

}  // namespace vido
