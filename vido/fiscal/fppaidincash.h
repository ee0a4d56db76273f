#pragma once
// A receipt the device finished in cash after it refused payment parts: the cashier is told
// which parts, and how much the buyer pays in cash now, since the sale is stored so.

#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

// The parts as the cashier reads them: "gotovina 100.00, kartica 93.50".
std::string FpPartsText(const std::vector<FpPaidPart>& parts);
// The box's text: refused, the parts the device refused (in the order they went); cash, all
// the sale is stored as paid in cash.
std::string FpPaidInCashText(const std::vector<FpPaidPart>& refused, rt::Money cash);
// Shows it.
void FpTellPaidInCash(const std::vector<FpPaidPart>& refused, rt::Money cash);

}  // namespace vido
