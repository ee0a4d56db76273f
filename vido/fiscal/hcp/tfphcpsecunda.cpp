/*
 * Sends this model's header with its own field width and blanks, and sends a sale quantity as the
 * separate lines SaleParts gives, through TFpHcp's senders.
 */
#include "vido/fiscal/hcp/tfphcpsecunda.h"

namespace vido {

namespace {

constexpr std::size_t kHeaderField = 20;
constexpr std::size_t kHeaderBlanks = 22;

}  // namespace

bool TFpHcpSecunda::SetAdv(std::vector<hcp::HeaderLine>& lines) {
    return SendHeader(lines, kHeaderField, kHeaderBlanks);
}

std::vector<long long> TFpHcpSecunda::SaleParts(double quantity) const {
    return hcp::SecundaQuantities(quantity);
}

bool TFpHcpSecunda::TrsLine(long long plu, double quantity) {
    if (NegativeRefused("30", plu, quantity)) return false;
    bool taken = false;
    // The first refused part stops the rest. A quantity that gives no parts returns false.
    for (long long part : SaleParts(quantity))
        if (!(taken = SendSaleLine("30", plu, part))) break;
    return taken;
}

}  // namespace vido
