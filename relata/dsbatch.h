#pragma once
// A compiled data-set expression (relata/dsexpr.h) run a block of rows at a time over typed
// copies of number columns (DataSet::NumberColumn): each operator is one loop over the
// block, so a conditional sum costs a few passes over plain arrays.
//
// Only numbers, and logicals made by comparing numbers, over columns whose cells are all
// numbers with the same decimals; anything else is not compiled. A block where an operator
// would fail (a division by zero) answers false, and the caller evaluates every row in full,
// so totals and faults stay exactly those of the row-by-row evaluation.

#include <cstddef>
#include <memory>
#include <vector>

#include "relata/dsexpr.h"

namespace relata {

class DataSet;
struct DsNumColumn;

class DsBatch {
public:
    static constexpr std::size_t kBlock = 512;

    // Null when the tree holds anything the blocks do not take.
    static std::unique_ptr<DsBatch> Number(const DsExpr::Node& root, const DataSet& ds);
    static std::unique_ptr<DsBatch> Logical(const DsExpr::Node& root, const DataSet& ds);
    ~DsBatch();

    // Evaluates rows [from, from + n), n <= kBlock; false where a row needs the full
    // evaluation.
    bool Run(std::size_t from, std::size_t n);
    // After Run: the numbers (Number) or the 0/1 flags (Logical) of the block's rows.
    const double* Values() const { return out_; }
    const unsigned char* Flags() const { return flags_; }
    // Decimals of every number the expression gives (the same for every row).
    int Decimals() const { return dec_; }

    struct Node;

private:
    DsBatch() = default;
    std::unique_ptr<Node> root_;
    const double* out_ = nullptr;
    const unsigned char* flags_ = nullptr;
    int dec_ = 0;
};

// Sums of expressions over the rows where the condition holds, by blocks; false (totals
// untouched) when an expression or the condition is not taken or a block fails.
bool DsBatchSums(const DataSet& ds, const DsExpr& condition,
                 const std::vector<std::unique_ptr<DsExpr>>& exprs, std::vector<rt::Value>& totals);

}  // namespace relata
