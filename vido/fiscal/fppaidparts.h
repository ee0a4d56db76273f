#pragma once
// A payment as it goes to a device part by part, each part recorded in the note before it
// goes: the record's parts in the device's order, and what a run of them comes to by kind.

#include <initializer_list>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

// The amounts above 0 as parts, in the order given (each kind once); the cheque part carries
// the transfer too.
std::vector<FpPaidPart> FpPartsInOrder(rt::Money cash, rt::Money cheque, rt::Money card,
                                       std::initializer_list<FpPaidPart::Kind> order);

rt::Money FpSumOf(const std::vector<FpPaidPart>& parts);
// The parts added up by kind (not all: the caller says whether they were the record's).
FpReceiptOutcome::Taken FpTakenOf(const std::vector<FpPaidPart>& parts);

}  // namespace vido
