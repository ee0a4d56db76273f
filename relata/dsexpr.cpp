/*
 * Compiles the Sum/Count expression text into a node tree and evaluates that tree against rows.
 * Parser is a recursive descent whose levels bind from loosest to tightest: .OR., .AND., .NOT.,
 * one comparison, + -, * / %, unary sign. It binds ::name to a column position at compile time.
 * Run and Ref evaluate a node against a row's cells, reading constants and cells where they lie,
 * and return false whenever a value does not fit its operator. DsAggregate compiles the texts and
 * first tries a typed column sum or batch sums. Otherwise it walks the rows, using the typed
 * closures when they accept a row and the general evaluation when they do not.
 */
#include "relata/dsexpr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "relata/dataset.h"
#include "relata/dsbatch.h"
#include "relata/dsclosure.h"
#include "relata/dsnode.h"
#include "runtime/number.h"
#include "runtime/ui.h"

namespace relata {

namespace {

using Op = DsOp;
using NodePtr = std::unique_ptr<DsExpr::Node>;

// Leaves keep a and b null; Neg and Not use only a.
NodePtr Make(Op op, NodePtr a = nullptr, NodePtr b = nullptr) {
    auto n = std::make_unique<DsExpr::Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
}

NodePtr Const(rt::Value v) {
    auto n = Make(Op::Const);
    n->value = std::move(v);
    return n;
}

// Any byte at or above 0x80 counts as part of a name, so non-ASCII bytes in a column name stay in
// one run.
bool IsNameChar(char c) {
    return std::isalnum((unsigned char)c) || c == '_' || (unsigned char)c >= 0x80;
}

// Recursive descent over the text; the first fault stops it.
class Parser {
public:
    Parser(std::string_view s, const DataSet& ds) : s_(s), ds_(ds) {}

    // The whole text must be consumed: text left after the outermost Or, such as the "2" in "1 2",
    // gives "unexpected text". Once err_ is set the partial tree is dropped and null is returned.
    NodePtr Parse(std::string* error) {
        NodePtr n = Or();
        Blanks();
        if (!err_.empty() || pos_ < s_.size()) {
            if (err_.empty()) err_ = "unexpected text";
            if (error) *error = err_;
            return nullptr;
        }
        return n;
    }

private:
    void Blanks() {
        while (pos_ < s_.size() && std::isspace((unsigned char)s_[pos_])) ++pos_;
    }
    // A word between dots (.AND.), any letter case.
    bool Dotted(std::string_view word) {
        // This matches only when the closing dot lies exactly word.size()+1 after the opening one.
        // The word must be given in upper case. On a miss pos_ has only skipped blanks, so the
        // next test sees the same text.
        Blanks();
        const std::size_t n = word.size() + 2;
        if (pos_ + n > s_.size() || s_[pos_] != '.' || s_[pos_ + n - 1] != '.') return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper((unsigned char)s_[pos_ + 1 + i]) != word[i]) return false;
        pos_ += n;
        return true;
    }
    bool Sym(std::string_view sym) {
        Blanks();
        // substr stops at the end of the text, so a symbol longer than what is left simply fails
        // to match.
        if (s_.substr(pos_, sym.size()) != sym) return false;
        pos_ += sym.size();
        return true;
    }
    NodePtr Fail(const char* what) {
        if (err_.empty()) err_ = what;
        // Only the first fault is kept. A nil constant is returned so callers can finish building
        // a tree that Parse then discards.
        return Const({});
    }

    NodePtr Or() {
        NodePtr n = And();
        while (err_.empty() && Dotted("OR")) n = Make(Op::Or, std::move(n), And());
        return n;
    }
    NodePtr And() {
        NodePtr n = Not();
        while (err_.empty() && Dotted("AND")) n = Make(Op::And, std::move(n), Not());
        return n;
    }
    NodePtr Not() {
        // .NOT. sits above Compare, so ".NOT. a = b" negates the comparison, and ".NOT. .NOT. x"
        // nests two Not nodes.
        if (Dotted("NOT")) return Make(Op::Not, Not());
        Blanks();
        // A '!' followed by '=' is left for Compare to read as "!=".
        if (pos_ < s_.size() && s_[pos_] == '!' && s_.substr(pos_, 2) != "!=") {
            ++pos_;
            return Make(Op::Not, Not());
        }
        return Compare();
    }
    NodePtr Compare() {
        NodePtr n = Additive();
        // Two-character symbols come before their one-character prefixes, so "<=" is not read as
        // "<" and then "=". Only one comparison is taken per level: in "a < b < c" the "< c" is
        // left over, and Parse reports it as unexpected text.
        static const std::pair<std::string_view, Op> ops[] = {
            {"==", Op::ExactEq}, {"!=", Op::Ne}, {"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
            {"=", Op::Eq},       {"#", Op::Ne},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& [sym, op] : ops)
            if (Sym(sym)) return Make(op, std::move(n), Additive());
        return n;
    }
    // Chain makes operators left-associative, so "1 - 2 - 3" becomes (1 - 2) - 3.
    NodePtr Additive() { return Chain(&Parser::Term, {{"+", Op::Add}, {"-", Op::Sub}}); }
    NodePtr Term() {
        return Chain(&Parser::Unary, {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}});
    }
    // One level of left-associative operators over operands of the next level.
    NodePtr Chain(NodePtr (Parser::*operand)(),
                  std::initializer_list<std::pair<std::string_view, Op>> ops) {
        NodePtr n = (this->*operand)();
        while (err_.empty()) {
            auto hit =
                std::find_if(ops.begin(), ops.end(), [&](const auto& o) { return Sym(o.first); });
            if (hit == ops.end()) break;
            n = Make(hit->second, std::move(n), (this->*operand)());
        }
        return n;
    }
    NodePtr Unary() {
        // The sign binds tighter than * and /, so "-2*3" is (-2)*3. A leading "+" adds no node.
        if (Sym("-")) return Make(Op::Neg, Unary());
        if (Sym("+")) return Unary();
        return Primary();
    }
    NodePtr Primary() {
        Blanks();
        if (pos_ >= s_.size()) return Fail("expression expected");
        const char c = s_[pos_];
        if (Sym("(")) {
            NodePtr n = Or();
            if (!Sym(")")) return Fail("')' expected");
            return n;
        }
        // .T. and .F. are tested before numbers because a number may also start with a dot, as in
        // ".5".
        if (Dotted("T")) return Const(true);
        if (Dotted("F")) return Const(false);
        if (c == '\'' || c == '"') {
            // A text has no escapes: it ends at the next quote of the same kind, so the other kind
            // of quote may appear inside it.
            const std::size_t end = s_.find(c, pos_ + 1);
            if (end == std::string_view::npos) return Fail("unterminated text");
            NodePtr n = Const(std::string(s_.substr(pos_ + 1, end - pos_ - 1)));
            pos_ = end + 1;
            return n;
        }
        // A number is digits with an optional dot and more digits, so "12." and ".5" are accepted.
        // It has no exponent or sign, and a lone "." fails.
        if (std::isdigit((unsigned char)c) || c == '.') {
            std::size_t end = pos_;
            while (end < s_.size() && std::isdigit((unsigned char)s_[end])) ++end;
            if (end < s_.size() && s_[end] == '.') {
                ++end;
                while (end < s_.size() && std::isdigit((unsigned char)s_[end])) ++end;
            }
            const std::string text(s_.substr(pos_, end - pos_));
            if (text == ".") return Fail("number expected");
            pos_ = end;
            return Const(rt::ParseNumber(text));
        }
        if (Sym("::")) {
            std::size_t end = pos_;
            while (end < s_.size() && IsNameChar(s_[end])) ++end;
            if (end == pos_) return Fail("column name expected");
            const std::string_view name = s_.substr(pos_, end - pos_);
            pos_ = end;
            const long col = ds_.ColPos(name);
            // A ColPos of 0 means no column has that name.
            if (col == 0) return Const("NIL");  // as reading an unknown member
            auto n = Make(Op::Column);
            n->column = col;
            return n;
        }
        return Fail("unknown term");
    }

    std::string_view s_;
    const DataSet& ds_;
    std::size_t pos_ = 0;
    std::string err_;
};

// Nil equals only nil. Values of different kinds, or of a kind other than number, text, date or
// logical, clear ok so that the caller gives up on the row instead of answering false.
bool Equal(const rt::Value& a, const rt::Value& b, bool exact, bool& ok) {
    if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
    if (a.Kind() != b.Kind()) {
        ok = false;
        return false;
    }
    if (a.IsText() && !exact) {
        // The runtime's "=": the left text starts with the right one.
        const std::string& l = a.Text();
        const std::string& r = b.Text();
        // With "ABC" on the left and "AB" on the right the result is true; the other way round it
        // is false, because the left text must be at least as long.
        return l.compare(0, r.size(), r) == 0 && l.size() >= r.size();
    }
    if (a.IsNumber() || a.IsText() || a.IsDate() || a.IsLogical()) return a == b;
    ok = false;
    return false;
}

// These give Ref and CellOf a value with static lifetime to point to when a row or a cell is
// missing.
const rt::Value kNil;
const rt::Array kNoRow;

// Stored row i (0-based) read where it lies; no cells when there is none.
const rt::Array& RowOf(const rt::Array& all, std::size_t i) {
    if (i >= all.size()) return kNoRow;
    const rt::ArrayRef& row = all[i].Arr();
    return row ? *row : kNoRow;
}

const rt::Value& CellOf(const rt::Array& row, long column) {
    // Columns are 1-based. Reading column 5 of a three-cell row gives nil rather than a fault.
    return column < 1 || column > long(row.size()) ? kNil : row[std::size_t(column - 1)];
}

bool Run(const DsExpr::Node& n, const rt::Array& row, rt::Value& out);

// A constant or a cell is read where it lies; anything else is computed into scratch.
const rt::Value* Ref(const DsExpr::Node& n, const rt::Array& row, rt::Value& scratch) {
    if (n.op == Op::Const) return &n.value;
    if (n.op == Op::Column) return &CellOf(row, n.column);
    // The returned pointer is into scratch, so it stays valid only until scratch is reused.
    return Run(n, row, scratch) ? &scratch : nullptr;
}

bool Run(const DsExpr::Node& n, const rt::Array& row, rt::Value& out) {
    switch (n.op) {
        case Op::Const: out = n.value; return true;
        case Op::Column: out = CellOf(row, n.column); return true;
        default: break;
    }
    // Each level has its own sa and sb, so computing b cannot overwrite an a that Ref placed in
    // sa.
    rt::Value sa, sb;
    const rt::Value* pa = Ref(*n.a, row, sa);
    if (!pa) return false;
    const rt::Value& a = *pa;
    if (n.op == Op::Neg) {
        if (!a.IsNumber()) return false;
        out = -a.Num();
        return true;
    }
    if (n.op == Op::Not) {
        if (!a.IsLogical()) return false;
        out = !a.Bool();
        return true;
    }
    // And and Or do not evaluate b when a already decides, so a b that would not fit its operator
    // fails the row only when it is reached.
    if (n.op == Op::And || n.op == Op::Or) {
        if (!a.IsLogical()) return false;
        if (n.op == Op::And && !a.Bool()) {
            out = false;
            return true;
        }
        if (n.op == Op::Or && a.Bool()) {
            out = true;
            return true;
        }
        const rt::Value* pb = Ref(*n.b, row, sb);
        if (!pb || !pb->IsLogical()) return false;
        out = pb->Bool();
        return true;
    }
    const rt::Value* pb = Ref(*n.b, row, sb);
    if (!pb) return false;
    const rt::Value& b = *pb;
    switch (n.op) {
        case Op::Add:
            if (a.IsNumber() && b.IsNumber()) out = a.Num() + b.Num();
            else if (a.IsText() && b.IsText()) out = a.Text() + b.Text();
            else if (a.IsDate() && b.IsNumber()) out = a.AsDate() + int(b.Int());
            else if (a.IsNumber() && b.IsDate()) out = b.AsDate() + int(a.Int());
            else return false;
            return true;
        case Op::Sub:
            if (a.IsNumber() && b.IsNumber()) out = a.Num() - b.Num();
            else if (a.IsDate() && b.IsNumber()) out = a.AsDate() - int(b.Int());
            else if (a.IsDate() && b.IsDate()) out = a.AsDate() - b.AsDate();
            else return false;
            return true;
        case Op::Mul:
            if (!a.IsNumber() || !b.IsNumber()) return false;
            out = a.Num() * b.Num();
            return true;
        case Op::Div:
        case Op::Mod:
            // A zero divisor fails both / and %, leaving the row to the caller's fallback.
            if (!a.IsNumber() || !b.IsNumber() || b.Double() == 0.0) return false;
            if (n.op == Op::Div) out = a.Num() / b.Num();
            else
                out = rt::Number(std::fmod(a.Double(), b.Double()),
                                 std::max(a.Num().decimals(), b.Num().decimals()));
            return true;
        case Op::Eq:
        case Op::ExactEq:
        case Op::Ne: {
            bool ok = true;
            const bool eq = Equal(a, b, n.op == Op::ExactEq, ok);
            if (!ok) return false;
            out = n.op == Op::Ne ? !eq : eq;
            return true;
        }
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            // Only values of the same kind among number, text, date and logical are ordered. Le is
            // taken as "not greater" and Ge as "not less", from two CellLess calls.
            if (a.Kind() != b.Kind() ||
                !(a.IsNumber() || a.IsText() || a.IsDate() || a.IsLogical()))
                return false;
            const bool lt = CellLess(a, b), gt = CellLess(b, a);
            out = n.op == Op::Lt ? lt : n.op == Op::Le ? !gt : n.op == Op::Gt ? gt : !lt;
            return true;
        }
        default: return false;
    }
}

// " AS " in any letter case, one blank each side: the position of its first blank.
std::size_t FindAs(const std::string& s) {
    // The bound i + 4 <= size keeps s[i + 3] in range. The first match wins, so in "x AS a AS b"
    // the name is "a AS b".
    for (std::size_t i = 0; i + 4 <= s.size(); ++i)
        if (s[i] == ' ' && std::toupper((unsigned char)s[i + 1]) == 'A' &&
            std::toupper((unsigned char)s[i + 2]) == 'S' && s[i + 3] == ' ')
            return i;
    return std::string::npos;
}

}  // namespace

DsExpr::DsExpr(std::unique_ptr<Node> root) : root_(std::move(root)) {}
DsExpr::~DsExpr() = default;

std::unique_ptr<DsExpr> DsExpr::Compile(std::string_view text, const DataSet& ds,
                                        std::string* error) {
    Parser p(text, ds);
    NodePtr root = p.Parse(error);
    if (!root) return nullptr;
    return std::unique_ptr<DsExpr>(new DsExpr(std::move(root)));
}

bool DsExpr::Eval(const DataSet& ds, long row, rt::Value& out) const {
    return Run(*root_, ds.RowAt(row), out);
}

const rt::Value* DsExpr::EvalRef(const rt::Array& row, rt::Value& scratch) const {
    return Ref(*root_, row, scratch);
}

// Only a bare ::column at the root counts; "::x + 0" gives 0.
long DsExpr::BareColumn() const { return root_->op == Op::Column ? root_->column : 0; }

namespace {

// The search is depth-first with a before b, so "::x + ::y" gives the column of x.
long FirstColumnOf(const DsExpr::Node* n) {
    if (!n) return 0;
    if (n->op == Op::Column) return n->column;
    if (const long c = FirstColumnOf(n->a.get())) return c;
    return FirstColumnOf(n->b.get());
}

}  // namespace

long DsExpr::FirstColumn() const { return FirstColumnOf(root_.get()); }

// Only a literal .T. at the root qualifies; "1 = 1" does not.
bool DsExpr::AlwaysTrue() const {
    return root_->op == Op::Const && root_->value.IsLogical() && root_->value.Bool();
}

namespace {

// Sums of bare columns over every row, added where the cells lie; false (nothing given)
// when a cell is not a number, so the general walk reports it as before.
bool SumColumns(const DataSet& ds, const std::vector<std::unique_ptr<DsExpr>>& exprs,
                std::vector<rt::Value>& totals) {
    std::vector<long> cols;
    for (const auto& e : exprs) {
        // This path applies only when every expression is a bare column.
        if (e->BareColumn() == 0) return false;
        cols.push_back(e->BareColumn());
    }
    // Typed copies of the columns where every cell is a number.
    std::vector<const DsNumColumn*> typed;
    for (long c : cols) typed.push_back(ds.NumberColumn(c));
    // The typed copies are used only when every column has one. Each total carries that column's
    // maxDec.
    if (std::all_of(typed.begin(), typed.end(), [](const DsNumColumn* t) { return t; })) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            double sum = 0;
            for (double v : typed[i]->v) sum += v;
            totals[i] = rt::Number(sum, typed[i]->maxDec);
        }
        return true;
    }
    std::vector<double> sums(cols.size(), 0.0);
    std::vector<int> decimals(cols.size(), 0);
    const rt::Array& all = *ds.Data.Arr();
    const std::size_t rows = std::size_t(ds.RowCount());
    if (rows > all.size()) return false;
    for (std::size_t r = 0; r < rows; ++r) {
        // The argument is the row index and the first summed column.
        DataSet::ScanAhead(all, r, std::size_t(cols.front()));
        const rt::ArrayRef& row = all[r].Arr();
        // Any row that is not an array, or any cell that is not a number, makes the whole call
        // return false. totals is written only after the walk finishes.
        if (!row) return false;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const rt::Value& v = CellOf(*row, cols[i]);
            if (!v.IsNumber()) return false;
            sums[i] += v.Double();
            decimals[i] = std::max(decimals[i], v.Decimals());
        }
    }
    for (std::size_t i = 0; i < cols.size(); ++i) totals[i] = rt::Number(sums[i], decimals[i]);
    return true;
}

}  // namespace

rt::Value DsAggregate(DataSet& ds, const rt::Value& expressions, const rt::Value& condition,
                      bool count) {
    std::vector<std::string> texts;
    if (expressions.IsArray()) {
        for (const rt::Value& e : *expressions.Arr()) texts.push_back(e.ToText());
    } else {
        texts.push_back(expressions.ToText());
    }
    // A missing or non-text condition becomes ".T.", which lets AlwaysTrue select the column sum.
    const std::string condText = condition.IsText() ? condition.Text() : std::string(".T.");

    // Every fault shows one message and ends the aggregate with an empty array, so no partial
    // totals are returned.
    auto bad = [](const std::string& text) {
        rt::MsgBox("Izraz nije ispravan [" + text + "] !", "Paznja");
        return rt::Value::NewArray();
    };

    std::vector<std::string> names;
    std::vector<std::unique_ptr<DsExpr>> exprs;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string expr = texts[i], name;
        // "::a AS total" splits into the expression "::a" and the name "total"; an unnamed third
        // expression is named Expr03.
        const std::size_t as = FindAs(expr);
        if (as != std::string::npos) {
            name = expr.substr(as + 4);
            expr.resize(as);
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Expr%02zu", i + 1);
            name = buf;
        }
        auto compiled = DsExpr::Compile(expr, ds, nullptr);
        if (!compiled) return bad(texts[i]);
        names.push_back(std::move(name));
        exprs.push_back(std::move(compiled));
    }
    auto cond = DsExpr::Compile(condText, ds, nullptr);
    if (!cond) return bad(condText);

    // Sum totals start at 0 and Count totals start at nil, so in Count mode the first value taken
    // sets the total's kind.
    std::vector<rt::Value> totals(exprs.size(), count ? rt::Value() : rt::Value(0));
    const long noted = ds.RecNo();
    long n = ds.RowCount();
    // When SumColumns or DsBatchSums returns true, the totals are already filled and n = 0 skips
    // the row walk.
    if (!count && cond->AlwaysTrue() && SumColumns(ds, exprs, totals)) n = 0;
    else if (!count && DsBatchSums(ds, *cond, exprs, totals)) n = 0;
    // A total that is a number runs as a plain sum and its decimals until the end.
    std::vector<double> sum(exprs.size(), 0.0);
    std::vector<int> decimals(exprs.size(), 0);
    // With n = 0 running stays 0, so the final loop does not overwrite totals that were filled
    // before the walk.
    std::vector<char> running(exprs.size(), !count && n > 0 ? 1 : 0);
    // The rows are asked for ahead at the cell the condition reads first (or the first sum's).
    long ahead = cond->FirstColumn();
    for (std::size_t i = 0; ahead == 0 && i < exprs.size(); ++i) ahead = exprs[i]->FirstColumn();
    if (ahead == 0) ahead = 1;
    // Rows the typed closures take cost only their cells; the others are evaluated in full.
    const std::unique_ptr<DsBoolFn> fastCond = DsBoolClosure(cond->Root());
    std::vector<std::unique_ptr<DsNumFn>> fast;
    for (const auto& e : exprs) fast.push_back(DsNumClosure(e->Root()));
    const rt::Array& all = *ds.Data.Arr();
    rt::Value condScratch, scratch;
    for (long r = 1; r <= n; ++r) {
        DataSet::ScanAhead(all, std::size_t(r - 1), std::size_t(ahead));
        const rt::Array& row = RowOf(all, std::size_t(r - 1));
        bool take = false;
        if (!fastCond || !RunClosure(*fastCond, row, take)) {
            const rt::Value* t = cond->EvalRef(row, condScratch);
            // A condition that is not logical for any row ends the aggregate with the message.
            if (!t || !t->IsLogical()) return bad(condText);
            take = t->Bool();
        }
        if (!take) continue;
        for (std::size_t i = 0; i < exprs.size(); ++i) {
            DsNum x;
            // The closures are used only while the total is a running number, because their
            // results add to sum and decimals and not to t.
            if (running[i] && fast[i] && RunClosure(*fast[i], row, x)) {
                sum[i] += x.v;
                decimals[i] = std::max(decimals[i], x.dec);
                continue;
            }
            const rt::Value* pv = exprs[i]->EvalRef(row, scratch);
            if (!pv) return bad(texts[i]);
            const rt::Value& v = *pv;
            rt::Value& t = totals[i];
            // A running total adds numbers as doubles. The first non-number value turns the
            // running sum into the number t, and the general rules below then decide. In Sum mode
            // a number total plus a text value ends with the message.
            if (running[i]) {
                if (v.IsNumber()) {
                    sum[i] += v.Double();
                    decimals[i] = std::max(decimals[i], v.Decimals());
                    continue;
                }
                t = rt::Number(sum[i], decimals[i]);
                running[i] = 0;
            }
            if (t.IsNumber() && v.IsNumber()) {
                t = t.Num() + v.Num();
            } else if (t.IsNil()) {
                t = v;
                if (t.IsNumber()) {
                    sum[i] = t.Double();
                    decimals[i] = t.Decimals();
                    running[i] = 1;
                }
            } else if (count && t.IsText() && v.IsText()) {
                t = t.Text() + v.Text();
            } else if (count && t.IsDate() && v.IsNumber()) {
                t = t.AsDate() + int(v.Int());
            } else {
                return bad(texts[i]);
            }
        }
    }
    // Totals still running become numbers with the most decimals seen, for example 1.5 + 2.25
    // gives 3.75 with 2 decimals.
    for (std::size_t i = 0; i < totals.size(); ++i)
        if (running[i]) totals[i] = rt::Number(sum[i], decimals[i]);
    // The cursor is returned to the record it was on before the aggregate.
    ds.GoTo(noted);  // the marks GoTo gives, as after a walk over the rows

    rt::Value out = rt::Value::NewArray();
    // Each result is a two-element array of the name and its total, in the order the expressions
    // were given.
    for (std::size_t i = 0; i < names.size(); ++i) out.Push(rt::Value::List({names[i], totals[i]}));
    return out;
}

}  // namespace relata
