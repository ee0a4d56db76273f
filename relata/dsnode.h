#pragma once
// The tree a data-set expression compiles to (relata/dsexpr.h), shared by its evaluators.

#include <memory>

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

struct DsExpr::Node {
    DsOp op = DsOp::Const;
    rt::Value value;  // Const
    long column = 0;  // Column, 1-based
    std::unique_ptr<Node> a, b;
};

}  // namespace relata
