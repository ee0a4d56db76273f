#pragma once
// A compiled data-set expression (relata/dsexpr.h) as a tree of small typed closures over
// column positions: each reads a row's cells where they lie and makes no value, so a scan
// costs little more than the loads of the cells it reads.
//
// The closures take numbers, and logicals made by comparing numbers. Where a cell or an
// operator is outside that (a cell that is no number, a division by zero ...) a closure
// answers false and the caller evaluates that row in full, so totals and faults stay
// exactly those of the general evaluation.

#include <cstddef>
#include <memory>

#include "relata/dsexpr.h"
#include "runtime/value.h"

namespace relata {

// A number and the decimals it carries, as rt::Number keeps them.
struct DsNum {
    double v = 0;
    int dec = 0;
};

struct DsNumFn {
    using Run = bool (*)(const DsNumFn&, const rt::Value* cells, std::size_t n, DsNum& out);
    Run run = nullptr;
    std::size_t col = 0;  // 0-based
    DsNum k;              // a constant
    std::unique_ptr<DsNumFn> a, b;
};

struct DsBoolFn {
    using Run = bool (*)(const DsBoolFn&, const rt::Value* cells, std::size_t n, bool& out);
    Run run = nullptr;
    std::size_t col = 0;  // 0-based
    bool flag = false;    // a constant
    DsNum k;              // a number compared with
    std::unique_ptr<DsNumFn> x, y;
    std::unique_ptr<DsBoolFn> a, b;
};

// The closures of a tree, or null when it does not give a number (a logical).
std::unique_ptr<DsNumFn> DsNumClosure(const DsExpr::Node& root);
std::unique_ptr<DsBoolFn> DsBoolClosure(const DsExpr::Node& root);

inline bool RunClosure(const DsNumFn& f, const rt::Array& row, DsNum& out) {
    return f.run(f, row.data(), row.size(), out);
}
inline bool RunClosure(const DsBoolFn& f, const rt::Array& row, bool& out) {
    return f.run(f, row.data(), row.size(), out);
}

}  // namespace relata
