/*
 * Copies one number column of a data set's rows into doubles and caches it. Numbers drops every
 * copy when the row array, row count or change count differs from the last call, then builds a
 * missing column once with Build. A column that failed is marked in untyped_, so it is not rebuilt
 * on later calls.
 */
#include "relata/dscolumns.h"

#include <algorithm>

#include "runtime/array.h"

namespace relata {

namespace {

std::unique_ptr<DsNumColumn> Build(const rt::Array& rows, std::size_t count, std::size_t col) {
    auto c = std::make_unique<DsNumColumn>();
    c->v.resize(count);
    int first = -1;
    for (std::size_t r = 0; r < count; ++r) {
        const rt::ArrayRef& row = rows[r].Arr();
        if (!row || col >= row->size()) return nullptr;
        const rt::Value& cell = (*row)[col];
        if (!cell.IsNumber()) return nullptr;
        c->v[r] = cell.Double();
        const int dec = cell.Decimals();
        // The first cell's decimals are the reference, and sameDec stays true only while each
        // later cell matches it; decimals 2, 2, 3 give maxDec 3 and sameDec false.
        if (first < 0) first = dec;
        c->sameDec = c->sameDec && dec == first;
        c->maxDec = std::max(c->maxDec, dec);
    }
    return c;
}

}  // namespace

const DsNumColumn* DsColumnCache::Numbers(const rt::ArrayRef& rows, std::size_t count,
                                          std::size_t col, std::uint64_t changes) {
    if (!rows || count > rows->size()) return nullptr;
    // lock() is null once the old row array is freed, so a replaced array never matches and always
    // resets the cache.
    if (rows_.lock() != rows || count_ != count || changes_ != changes) {
        rows_ = rows;
        count_ = count;
        changes_ = changes;
        columns_.clear();
        untyped_.clear();
    }
    if (col >= columns_.size()) {
        columns_.resize(col + 1);
        untyped_.resize(col + 1, 0);
    }
    if (!columns_[col] && !untyped_[col]) {
        columns_[col] = Build(*rows, count, col);
        untyped_[col] = !columns_[col];
    }
    return columns_[col].get();
}

}  // namespace relata
