#pragma once
// The tree a data-set expression compiles to (relata/dsexpr.h), shared by its evaluators.

#include <algorithm>
#include <memory>

#include "relata/dataset.h"
#include "relata/dsexpr.h"
#include "runtime/value.h"

namespace relata {

enum class DsOp {
    Const,
    Column,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    And,
    Or,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
};

// Two numbers compared as the server orders them (NaN after every number).
template <DsOp op>
bool DsCompare(double a, double b) {
    if constexpr (op == DsOp::Eq || op == DsOp::ExactEq) return a == b;
    else if constexpr (op == DsOp::Ne) return !(a == b);
    else if constexpr (op == DsOp::Lt) return NumberLess(a, b);
    else if constexpr (op == DsOp::Le) return !NumberLess(b, a);
    else if constexpr (op == DsOp::Gt) return NumberLess(b, a);
    else return !NumberLess(a, b);
}

// Decimals of the result of an arithmetic operator, as rt::Number keeps them.
inline int DsDecimals(DsOp op, int x, int y) {
    switch (op) {
        case DsOp::Mul: return std::min(x + y, 9);
        case DsOp::Div: return std::max({x, y, 2});
        default: return std::max(x, y);
    }
}

struct DsExpr::Node {
    DsOp op = DsOp::Const;
    rt::Value value;  // Const
    long column = 0;  // Column, 1-based
    std::unique_ptr<Node> a, b;
};

}  // namespace relata
