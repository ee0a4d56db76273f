/*
 * Turns a payment's three amounts into ordered parts and adds parts back up, either overall or by
 * kind into the outcome's taken amounts.
 */
#include "vido/fiscal/fppaidparts.h"

namespace vido {

using rt::Money;

std::vector<FpPaidPart> FpPartsInOrder(Money cash, Money cheque, Money card,
                                       std::initializer_list<FpPaidPart::Kind> order) {
    std::vector<FpPaidPart> parts;
    for (FpPaidPart::Kind kind : order) {
        const Money amount = kind == FpPaidPart::Card     ? card
                             : kind == FpPaidPart::Cheque ? cheque
                                                          : cash;
        // A zero or negative amount gives no part: cash 0 and card 50 in the order {Cash, Card}
        // give the single part card 50.
        if (amount > Money()) parts.push_back({kind, amount});
    }
    return parts;
}

Money FpSumOf(const std::vector<FpPaidPart>& parts) {
    Money sum;
    for (const FpPaidPart& part : parts) sum += part.amount;
    return sum;
}

FpReceiptOutcome::Taken FpTakenOf(const std::vector<FpPaidPart>& parts) {
    FpReceiptOutcome::Taken taken;
    // Kinds other than card and cheque add to cash, as in FpPartsInOrder.
    for (const FpPaidPart& part : parts)
        (part.kind == FpPaidPart::Card     ? taken.card
         : part.kind == FpPaidPart::Cheque ? taken.cheque
                                           : taken.cash) += part.amount;
    return taken;
}

}  // namespace vido
