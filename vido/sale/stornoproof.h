#pragma once
// The non-fiscal proof of a refund that the device prints before the refund is stored:
// 30-column lines naming the cashier, the new document, the refunded receipt, its lines
// and its payments, with quantities and amounts reversed in sign.

#include <string>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "runtime/number.h"

namespace vido {

struct ProofLine {
    std::string naziv;  // as stored; a short one padded to the line width, none cut
    rt::Number kol, cena;
    rt::Money iznos;
};

struct RefundProof {
    std::string cashier;     // first name and surname
    std::string dokId;       // the refund document being made
    std::string refundedId;  // the receipt refunded
    rt::Date date;
    std::string time;  // "HH:MM:SS"
    std::vector<ProofLine> lines;
    rt::Money got, cek, kre, ost, izn;  // as the receipt stored them
};

inline constexpr long kProofWidth = 30;

std::vector<std::string> ProofText(const RefundProof& p);

}  // namespace vido
