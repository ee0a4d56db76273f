#pragma once
// Typed copies of a data set's number columns for scans that read one column of every row
// (Seek, Sum): a plain array of doubles costs a scan a fraction of the walk over the rows'
// cells. A copy is made by the first scan that asks for it and dropped as soon as the rows
// change (another row array, another row count, or the data set's change count moved).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/value.h"

namespace relata {

// One column of rows [0, count) as numbers, in the rows' present order.
struct DsNumColumn {
    std::vector<double> v;
    int maxDec = 0;       // the most decimals a cell carries
    bool sameDec = true;  // every cell carries maxDec decimals
};

class DsColumnCache {
public:
    // Column col (0-based) of the first count rows, made on first use; null when a row is
    // no array, is too short or holds no number there.
    const DsNumColumn* Numbers(const rt::ArrayRef& rows, std::size_t count, std::size_t col,
                               std::uint64_t changes);

private:
    std::weak_ptr<rt::Array> rows_;  // weak: a replaced row array is freed at once
    std::size_t count_ = 0;
    std::uint64_t changes_ = 0;
    std::vector<std::unique_ptr<DsNumColumn>> columns_;  // by column; null: not made yet
    std::vector<char> untyped_;                          // by column: holds other values
};

}  // namespace relata
