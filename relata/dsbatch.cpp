/*
 * Compiles a data-set expression tree into a matching tree of Nodes, then evaluates it one block
 * of rows at a time over the typed number columns the data set keeps. Number and Logical build the
 * tree and return null for any operator, constant kind or column the blocks cannot take. RunNumber
 * and RunLogical walk the tree for one block, children before parents. Each node leaves its result
 * in its own buffer, or, for a column or a constant, points v at numbers that already exist.
 * DsBatchSums compiles the condition and every expression, then adds up each expression over the
 * rows whose flag is set.
 */
#include "relata/dsbatch.h"

#include <algorithm>
#include <cmath>

#include "relata/dataset.h"
#include "relata/dsnode.h"

namespace relata {

// One operator of the compiled tree. A number node leaves its block in numbers, or points v
// straight into the column's array or its constant buffer; a logical node leaves 0/1 flags. Only
// logical nodes have non-empty flags, which is how Run tells the two kinds apart.
struct DsBatch::Node {
    DsOp op = DsOp::Const;
    const DsNumColumn* column = nullptr;
    int dec = 0;
    std::unique_ptr<Node> a, b;
    std::vector<double> numbers;       // computed here (a constant: filled once)
    std::vector<unsigned char> flags;  // logicals
    const double* v = nullptr;         // the numbers of the last block
};

namespace {

using Node = DsBatch::Node;
constexpr std::size_t kBlock = DsBatch::kBlock;

std::unique_ptr<Node> Logical(const DsExpr::Node& n, const DataSet& ds);

std::unique_ptr<Node> Number(const DsExpr::Node& n, const DataSet& ds) {
    auto f = std::make_unique<Node>();
    f->op = n.op;
    switch (n.op) {
        case DsOp::Const:
            // Only number constants are taken; the value is copied into every slot, so a block of
            // any length reads it like a column.
            if (!n.value.IsNumber()) return nullptr;
            f->numbers.assign(kBlock, n.value.Double());
            f->v = f->numbers.data();
            f->dec = n.value.Decimals();
            return f;
        case DsOp::Column:
            // NumberColumn takes the 1-based column and answers null on an empty data set or where
            // a cell is no number. A column whose cells differ in decimals is refused too, since a
            // node carries one decimals count for its whole result.
            f->column = ds.NumberColumn(n.column);
            if (!f->column || !f->column->sameDec) return nullptr;
            f->dec = f->column->maxDec;
            // No buffer is needed: RunNumber points v into the column's own array.
            return f;
        case DsOp::Neg:
            if (!(f->a = Number(*n.a, ds))) return nullptr;
            f->dec = f->a->dec;
            break;
        case DsOp::Add:
        case DsOp::Sub:
        case DsOp::Mul:
        case DsOp::Div:
        case DsOp::Mod:
            if (!(f->a = Number(*n.a, ds)) || !(f->b = Number(*n.b, ds))) return nullptr;
            f->dec = DsDecimals(n.op, f->a->dec, f->b->dec);
            break;
        default: return nullptr;
    }
    // Operators write their block here; the constants and columns returned above need no buffer of
    // this kind.
    f->numbers.resize(kBlock);
    return f;
}

std::unique_ptr<Node> Logical(const DsExpr::Node& n, const DataSet& ds) {
    auto f = std::make_unique<Node>();
    f->op = n.op;
    switch (n.op) {
        case DsOp::Const:
            // Only constants, Not, And, Or and number comparisons are taken; a logical column
            // falls to default and is not compiled.
            if (!n.value.IsLogical()) return nullptr;
            f->flags.assign(kBlock, n.value.Bool() ? 1 : 0);
            return f;
        case DsOp::Not:
            if (!(f->a = Logical(*n.a, ds))) return nullptr;
            break;
        case DsOp::And:
        case DsOp::Or:
            if (!(f->a = Logical(*n.a, ds)) || !(f->b = Logical(*n.b, ds))) return nullptr;
            break;
        case DsOp::Eq:
        case DsOp::ExactEq:
        case DsOp::Ne:
        case DsOp::Lt:
        case DsOp::Le:
        case DsOp::Gt:
        case DsOp::Ge:
            // A comparison without a right operand is not compiled.
            if (!n.b || !(f->a = Number(*n.a, ds)) || !(f->b = Number(*n.b, ds))) return nullptr;
            break;
        default: return nullptr;
    }
    f->flags.resize(kBlock);
    return f;
}

template <DsOp op>
void CompareAll(const double* x, const double* y, unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = DsCompare<op>(x[i], y[i]);
}

template <class Fn>
void Each(const double* x, const double* y, double* out, std::size_t n, Fn fn) {
    for (std::size_t i = 0; i < n; ++i) out[i] = fn(x[i], y[i]);
}

bool RunNumber(Node& f, std::size_t from, std::size_t n);

// Fills f.flags[0, n) for rows [from, from + n). And and Or run both sides over the whole block
// with no short circuit, so a division by zero on a side the full evaluation would skip still
// fails the block; the caller's full evaluation then gives the exact result.
bool RunLogical(Node& f, std::size_t from, std::size_t n) {
    unsigned char* out = f.flags.data();
    // A constant's flags were filled once, at build time.
    if (f.op == DsOp::Const) return true;
    if (f.op == DsOp::Not) {
        if (!RunLogical(*f.a, from, n)) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = !f.a->flags[i];
        return true;
    }
    if (f.op == DsOp::And || f.op == DsOp::Or) {
        if (!RunLogical(*f.a, from, n) || !RunLogical(*f.b, from, n)) return false;
        const unsigned char *x = f.a->flags.data(), *y = f.b->flags.data();
        if (f.op == DsOp::And)
            for (std::size_t i = 0; i < n; ++i) out[i] = x[i] & y[i];
        else
            for (std::size_t i = 0; i < n; ++i) out[i] = x[i] | y[i];
        return true;
    }
    if (!RunNumber(*f.a, from, n) || !RunNumber(*f.b, from, n)) return false;
    const double *x = f.a->v, *y = f.b->v;
    switch (f.op) {
        case DsOp::Eq:
        case DsOp::ExactEq: CompareAll<DsOp::Eq>(x, y, out, n); break;
        case DsOp::Ne: CompareAll<DsOp::Ne>(x, y, out, n); break;
        case DsOp::Lt: CompareAll<DsOp::Lt>(x, y, out, n); break;
        case DsOp::Le: CompareAll<DsOp::Le>(x, y, out, n); break;
        case DsOp::Gt: CompareAll<DsOp::Gt>(x, y, out, n); break;
        default: CompareAll<DsOp::Ge>(x, y, out, n); break;
    }
    return true;
}

// Leaves in f.v the numbers of rows [from, from + n). A constant keeps v on its filled buffer
// whatever from is; a column points v at its element from, so reading a column copies nothing.
bool RunNumber(Node& f, std::size_t from, std::size_t n) {
    if (f.op == DsOp::Const) return true;
    if (f.op == DsOp::Column) {
        f.v = f.column->v.data() + from;
        return true;
    }
    double* out = f.numbers.data();
    f.v = out;
    if (!RunNumber(*f.a, from, n)) return false;
    const double* x = f.a->v;
    if (f.op == DsOp::Neg) {
        for (std::size_t i = 0; i < n; ++i) out[i] = -x[i];
        return true;
    }
    if (!RunNumber(*f.b, from, n)) return false;
    const double* y = f.b->v;
    switch (f.op) {
        case DsOp::Add: Each(x, y, out, n, [](double p, double q) { return p + q; }); break;
        case DsOp::Sub: Each(x, y, out, n, [](double p, double q) { return p - q; }); break;
        case DsOp::Mul: Each(x, y, out, n, [](double p, double q) { return p * q; }); break;
        default:
            // A division by zero is the full evaluation's to report.
            if (std::find(y, y + n, 0.0) != y + n) return false;
            if (f.op == DsOp::Div) Each(x, y, out, n, [](double p, double q) { return p / q; });
            else Each(x, y, out, n, [](double p, double q) { return std::fmod(p, q); });
    }
    return true;
}

}  // namespace

DsBatch::~DsBatch() = default;

// relata::Number names the builder in the unnamed namespace; an unqualified Number here would find
// this static member instead.
std::unique_ptr<DsBatch> DsBatch::Number(const DsExpr::Node& root, const DataSet& ds) {
    std::unique_ptr<DsBatch> b(new DsBatch);
    if (!(b->root_ = relata::Number(root, ds))) return nullptr;
    b->dec_ = b->root_->dec;
    return b;
}

std::unique_ptr<DsBatch> DsBatch::Logical(const DsExpr::Node& root, const DataSet& ds) {
    std::unique_ptr<DsBatch> b(new DsBatch);
    if (!(b->root_ = relata::Logical(root, ds))) return nullptr;
    return b;
}

bool DsBatch::Run(std::size_t from, std::size_t n) {
    if (!root_->flags.empty()) {
        if (!RunLogical(*root_, from, n)) return false;
        flags_ = root_->flags.data();
        return true;
    }
    if (!RunNumber(*root_, from, n)) return false;
    out_ = root_->v;
    return true;
}

bool DsBatchSums(const DataSet& ds, const DsExpr& condition,
                 const std::vector<std::unique_ptr<DsExpr>>& exprs,
                 std::vector<rt::Value>& totals) {
    const long rows = ds.RowCount();
    // RowCount is 0 on an empty data set, which stores only the blank row, so there is nothing to
    // run in blocks.
    if (rows <= 0) return false;
    const std::unique_ptr<DsBatch> cond = DsBatch::Logical(condition.Root(), ds);
    if (!cond) return false;
    std::vector<std::unique_ptr<DsBatch>> nums;
    // Every expression must compile, or the caller sums all of them row by row.
    for (const auto& e : exprs)
        if (!nums.emplace_back(DsBatch::Number(e->Root(), ds))) return false;
    std::vector<double> sums(nums.size(), 0.0);
    bool taken = false;
    // Blocks of kBlock rows in the present order; for 1200 rows: from 0 and from 512 with n = 512,
    // then from 1024 with n = 176.
    for (std::size_t from = 0; from < std::size_t(rows); from += DsBatch::kBlock) {
        const std::size_t n = std::min(DsBatch::kBlock, std::size_t(rows) - from);
        if (!cond->Run(from, n)) return false;
        const unsigned char* take = cond->Flags();
        // Flags are 0 or 1, so finding a 1 means at least one row in this block passed.
        taken = taken || std::find(take, take + n, 1) != take + n;
        for (std::size_t e = 0; e < nums.size(); ++e) {
            // Every expression runs on every block, even one where no row passes, so a zero
            // divisor there still fails the whole call.
            if (!nums[e]->Run(from, n)) return false;
            const double* v = nums[e]->Values();
            double s = sums[e];
            for (std::size_t i = 0; i < n; ++i)
                if (take[i]) s += v[i];
            sums[e] = s;
        }
    }
    // totals must already hold a slot per expression. It is written only after every block has
    // run, so any failure leaves it untouched. With no row taken, each total is 0 with 0 decimals;
    // otherwise each total takes its expression's fixed decimals.
    for (std::size_t e = 0; e < nums.size(); ++e)
        totals[e] = rt::Number(sums[e], taken ? nums[e]->Decimals() : 0);
    return true;
}

}  // namespace relata
