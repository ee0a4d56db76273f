#pragma once
// A receipt mark (TFpDriver::ReceiptMark) that names the sale itself, for a device whose own
// figures give nothing a mark could hold: the sale's document number read as a whole number.

#include <string>

namespace vido {

// The document number of 12 digits as a whole number; -1 for any other.
long long FpDokMark(const std::string& dokId);
// The document number a mark names; empty for a mark no document number gives.
std::string FpMarkDokId(long long mark);

}  // namespace vido
