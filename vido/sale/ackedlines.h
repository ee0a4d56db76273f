#pragma once
// Lines already on the fiscal receipt: while the device holds a document's receipt, the
// lines its note recorded as acknowledged are printed there and cannot change on screen.

#include <set>
#include <string>
#include <vector>

namespace vido {

// What the cashier is told when such a line would change.
extern const char* const kLineOnReceipt;

// Which of the document's line numbers (its lines' entry numbers, in any order) are on the
// receipt the device holds for it; none when no note of the document recorded any.
std::set<long long> AckedLineNumbers(const std::string& kid, const std::string& dokId,
                                     std::vector<long long> numbers);

}  // namespace vido
