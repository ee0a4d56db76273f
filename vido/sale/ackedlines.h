#pragma once
// Lines that may be on the fiscal receipt: while a document's note exists, every line it
// recorded as sent to the device (acknowledged or not: a lost reply may still have printed
// it) cannot change on screen.

#include <set>
#include <string>
#include <vector>

namespace vido {

// What the cashier is told when such a line would change.
extern const char* const kLineOnReceipt;

// Which of the document's line numbers (its lines' entry numbers, in any order) were sent to
// the device for it; none when no note of the document recorded any.
std::set<long long> AckedLineNumbers(const std::string& kid, const std::string& dokId,
                                     std::vector<long long> numbers);

}  // namespace vido
