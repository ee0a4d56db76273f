/*
 * Compiles a data-set expression tree into a tree of closures that evaluate one row at a time.
 * Each DsNumFn or DsBoolFn node holds a function pointer run, plus the column index, constant or
 * children that function reads. A run gets the row's cells as a pointer and a count. It answers
 * false wherever the row needs the full evaluation: a column out of range or of the wrong kind, or
 * a division by zero. DsNumClosure and DsBoolClosure build the tree and return null for any node
 * they do not take; Comparison folds the common case of a column against a constant into a single
 * node.
 */
#include "relata/dsclosure.h"

#include <algorithm>
#include <cmath>

#include "relata/dataset.h"
#include "relata/dsnode.h"

namespace relata {

namespace {

using Cells = const rt::Value*;

// --- numbers: the arithmetic of rt::Number on the value and its decimals -----------------

bool ConstNum(const DsNumFn& f, Cells, std::size_t, DsNum& out) {
    out = f.k;
    return true;
}

// Each cell brings its own decimals, so, unlike the block form, a column with mixed decimals is
// taken and the result's decimals can change from row to row.
bool ColumnNum(const DsNumFn& f, Cells c, std::size_t n, DsNum& out) {
    if (f.col >= n || !c[f.col].IsNumber()) return false;
    out = {c[f.col].Double(), c[f.col].Decimals()};
    return true;
}

bool NegNum(const DsNumFn& f, Cells c, std::size_t n, DsNum& out) {
    if (!f.a->run(*f.a, c, n, out)) return false;
    out.v = -out.v;
    return true;
}

template <DsOp op>
bool Arith(const DsNumFn& f, Cells c, std::size_t n, DsNum& out) {
    DsNum x, y;
    if (!f.a->run(*f.a, c, n, x) || !f.b->run(*f.b, c, n, y)) return false;
    // The result's decimals come from this row's operand decimals, by the same DsDecimals rule the
    // block form applies once per column.
    out.dec = DsDecimals(op, x.dec, y.dec);
    if constexpr (op == DsOp::Add) {
        out.v = x.v + y.v;
    } else if constexpr (op == DsOp::Sub) {
        out.v = x.v - y.v;
    } else if constexpr (op == DsOp::Mul) {
        out.v = x.v * y.v;
    } else {
        if (y.v == 0.0) return false;  // the full evaluation reports it
        if constexpr (op == DsOp::Div) out.v = x.v / y.v;
        else out.v = std::fmod(x.v, y.v);
    }
    return true;
}

// --- logicals ------------------------------------------------------------------------

// A column compared with a constant, the usual condition, in one step.
template <DsOp op>
bool ColumnWithConst(const DsBoolFn& f, Cells c, std::size_t n, bool& out) {
    // Reads the cell directly and compares it with the stored constant, which saves the two nested
    // run calls Numbers makes.
    if (f.col >= n || !c[f.col].IsNumber()) return false;
    out = DsCompare<op>(c[f.col].Double(), f.k.v);
    return true;
}

template <DsOp op>
bool Numbers(const DsBoolFn& f, Cells c, std::size_t n, bool& out) {
    DsNum x, y;
    if (!f.x->run(*f.x, c, n, x) || !f.y->run(*f.y, c, n, y)) return false;
    out = DsCompare<op>(x.v, y.v);
    return true;
}

bool ConstBool(const DsBoolFn& f, Cells, std::size_t, bool& out) {
    out = f.flag;
    return true;
}

bool ColumnBool(const DsBoolFn& f, Cells c, std::size_t n, bool& out) {
    // A logical column is taken here; a cell of any other kind sends the row to full evaluation.
    if (f.col >= n || !c[f.col].IsLogical()) return false;
    out = c[f.col].Bool();
    return true;
}

bool NotBool(const DsBoolFn& f, Cells c, std::size_t n, bool& out) {
    if (!f.a->run(*f.a, c, n, out)) return false;
    out = !out;
    return true;
}

// The right side is read only when the left one does not decide, as the full evaluation.
template <bool isAnd>
bool Logic(const DsBoolFn& f, Cells c, std::size_t n, bool& out) {
    if (!f.a->run(*f.a, c, n, out)) return false;
    // A false left side decides And, and a true left side decides Or; otherwise the right side's
    // result is the answer. So in an Or whose left side is true, a zero divisor on the right never
    // fails the row.
    if (out != isAnd) return true;
    return f.b->run(*f.b, c, n, out);
}

template <DsOp op>
std::unique_ptr<DsBoolFn> Comparison(std::unique_ptr<DsNumFn> x, std::unique_ptr<DsNumFn> y) {
    auto f = std::make_unique<DsBoolFn>();
    // Matched by function pointer, so only a column on the left with a constant on the right takes
    // the one-step node; a constant on the left goes the general way.
    if (x->run == ColumnNum && y->run == ConstNum) {
        f->run = ColumnWithConst<op>;
        f->col = x->col;
        f->k = y->k;
    } else {
        f->run = Numbers<op>;
        f->x = std::move(x);
        f->y = std::move(y);
    }
    return f;
}

}  // namespace

std::unique_ptr<DsNumFn> DsNumClosure(const DsExpr::Node& n) {
    auto f = std::make_unique<DsNumFn>();
    switch (n.op) {
        case DsOp::Const:
            if (!n.value.IsNumber()) return nullptr;
            f->run = ConstNum;
            f->k = {n.value.Double(), n.value.Decimals()};
            return f;
        case DsOp::Column:
            f->run = ColumnNum;
            // Column numbers are 1-based; a column past the row's cells fails each row at run time
            // rather than the build.
            f->col = std::size_t(n.column - 1);
            return f;
        case DsOp::Neg:
            if (!(f->a = DsNumClosure(*n.a))) return nullptr;
            f->run = NegNum;
            return f;
        case DsOp::Add: f->run = Arith<DsOp::Add>; break;
        case DsOp::Sub: f->run = Arith<DsOp::Sub>; break;
        case DsOp::Mul: f->run = Arith<DsOp::Mul>; break;
        case DsOp::Div: f->run = Arith<DsOp::Div>; break;
        case DsOp::Mod: f->run = Arith<DsOp::Mod>; break;
        default: return nullptr;
    }
    // For the binary operators run was chosen above, and both operands must compile.
    if (!(f->a = DsNumClosure(*n.a)) || !(f->b = DsNumClosure(*n.b))) return nullptr;
    return f;
}

std::unique_ptr<DsBoolFn> DsBoolClosure(const DsExpr::Node& n) {
    auto f = std::make_unique<DsBoolFn>();
    switch (n.op) {
        case DsOp::Const:
            if (!n.value.IsLogical()) return nullptr;
            f->run = ConstBool;
            f->flag = n.value.Bool();
            return f;
        case DsOp::Column:
            f->run = ColumnBool;
            f->col = std::size_t(n.column - 1);
            return f;
        case DsOp::Not:
            if (!(f->a = DsBoolClosure(*n.a))) return nullptr;
            f->run = NotBool;
            return f;
        case DsOp::And:
        case DsOp::Or:
            if (!(f->a = DsBoolClosure(*n.a)) || !(f->b = DsBoolClosure(*n.b))) return nullptr;
            // Logic<true> is And and Logic<false> is Or.
            f->run = n.op == DsOp::And ? Logic<true> : Logic<false>;
            return f;
        default: break;
    }
    // Every other op is taken as a comparison of two numbers. A node without a right operand is
    // not compiled, and an op missing from the switch below is refused only after both sides are
    // built.
    auto x = DsNumClosure(*n.a);
    auto y = x && n.b ? DsNumClosure(*n.b) : nullptr;
    if (!y) return nullptr;
    switch (n.op) {
        case DsOp::Eq: return Comparison<DsOp::Eq>(std::move(x), std::move(y));
        case DsOp::ExactEq: return Comparison<DsOp::ExactEq>(std::move(x), std::move(y));
        case DsOp::Ne: return Comparison<DsOp::Ne>(std::move(x), std::move(y));
        case DsOp::Lt: return Comparison<DsOp::Lt>(std::move(x), std::move(y));
        case DsOp::Le: return Comparison<DsOp::Le>(std::move(x), std::move(y));
        case DsOp::Gt: return Comparison<DsOp::Gt>(std::move(x), std::move(y));
        case DsOp::Ge: return Comparison<DsOp::Ge>(std::move(x), std::move(y));
        default: return nullptr;
    }
}

}  // namespace relata
