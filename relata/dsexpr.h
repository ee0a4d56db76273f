#pragma once
// The small expression language of a data set's Sum and Count: numbers, quoted texts,
// .T./.F., ::column (a column of the row being evaluated), + - * / %, comparisons
// (= == != <> # < <= > >=), .AND. .OR. .NOT. (also !), parentheses. Nothing else is
// evaluated: an expression is compiled once and then run against each row.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value.h"

namespace relata {

class DataSet;

class DsExpr {
public:
    struct Node;
    // Compiles a text, binding ::column to the data set's columns (a name that matches no
    // column reads the text "NIL", as member access does). Null and an error text on a
    // syntax error.
    static std::unique_ptr<DsExpr> Compile(std::string_view text, const DataSet& ds,
                                           std::string* error);
    ~DsExpr();
    // Evaluates against stored row `row` (1-based) of the data set; false when a value
    // does not fit its operator (a text added to a number, division by zero ...).
    bool Eval(const DataSet& ds, long row, rt::Value& out) const;
    // The same against a stored row's cells without a copy: a constant or a cell where it
    // lies, anything else computed into scratch; null where Eval gives false.
    const rt::Value* EvalRef(const rt::Array& row, rt::Value& scratch) const;
    // The column number when the expression is a bare column reference, else 0.
    long BareColumn() const;
    // The first column the expression reads (left to right), 0 when it reads none.
    long FirstColumn() const;
    // The expression is the constant .T.
    bool AlwaysTrue() const;
    // The compiled tree (relata/dsnode.h).
    const Node& Root() const { return *root_; }

private:
    explicit DsExpr(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

// Sum (count = false) or Count (count = true) over the rows of a data set: expressions is
// one text or an array of texts ("expr AS name"; unnamed ones are Expr01, Expr02 ...),
// condition a text (default ".T."). Returns {{name, total}, ...}; the cursor ends where
// it was. An expression that cannot be compiled or evaluated shows one message and gives
// an empty array.
rt::Value DsAggregate(DataSet& ds, const rt::Value& expressions, const rt::Value& condition,
                      bool count);

}  // namespace relata
