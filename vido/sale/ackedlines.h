#pragma once
// Lines that may be on the fiscal receipt: while a document's note exists, every line it
// recorded as sent to the device (acknowledged or not: a lost reply may still have printed
// it) cannot change on screen.

#include <set>
#include <string>
#include <vector>

namespace vido {

// What the cashier is told when such a line would change: one the device acknowledged, and
// one sent whose acknowledgement never came.
extern const char* const kLineOnReceipt;
extern const char* const kLineMayBeOnReceipt;

// The document's line numbers (its lines' entry numbers, given in any order) that its note
// recorded as sent to the device, and of those the ones the device acknowledged; none when
// no note of the document recorded any.
struct ReceiptLines {
    std::set<long long> sent;
    std::set<long long> acked;

    // What the cashier is told when that line would change; ToldAll when the whole sale
    // would.
    const char* Told(long long line) const;
    const char* ToldAll() const;
};

ReceiptLines LinesOnReceipt(const std::string& kid, const std::string& dokId,
                            std::vector<long long> numbers);

}  // namespace vido
