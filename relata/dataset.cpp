/*
 * A row set held in memory with an xBase-style record cursor. Data is an array of row arrays.
 * Struct_ and Column_ hold each column's description and display name, and names_ holds the folded
 * names used for lookup by name. rows_ counts the real rows and curTuple_ is the 1-based current
 * one; the BOF, EOF and found marks change with each move. An empty set stores one blank row while
 * rows_ stays 0. IndexOn physically reorders the rows by a column and selects it for Seek, which
 * finds the first equal cell. SendEvent notifies the registered views.
 */
#include "relata/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "runtime/collate.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

namespace {

// Static empty row and nil cell that lookups return by reference when a row or cell is missing;
// Seek tells kNil apart from a real nil cell by its address.
const rt::Array kNoRow;
const rt::Value kNil;

// Kinds rank nil, logical, number, date, text. Every other kind shares rank 5 and compares equal
// to the others there.
int KindRank(const rt::Value& v) {
    switch (v.Kind()) {
        case 'U': return 0;
        case 'L': return 1;
        case 'N': return 2;
        case 'D': return 3;
        case 'C': return 4;
        default: return 5;
    }
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if ((unsigned char)c >= 0x80) return false;
    return true;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII a to z are upper-cased; every other byte must match exactly.
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

const rt::Value& KeyOf(const rt::Value& row, std::size_t col) {
    const rt::ArrayRef& r = row.Arr();
    return r && col < r->size() ? (*r)[col] : kNil;
}

// Stable order of positions by one typed key; descending keeps equal keys in their order.
template <class Key, class Less>
std::vector<std::uint32_t> OrderBy(std::vector<std::pair<Key, std::uint32_t>>& keys, bool desc,
                                   Less less) {
    // A descending sort swaps the arguments of less rather than reversing the result, so equal
    // keys keep their original order. For example, keys 5, 3, 5 at positions 0, 1, 2 give 0, 2, 1.
    if (desc)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const auto& a, const auto& b) { return less(b.first, a.first); });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const auto& k : keys) order.push_back(k.second);
    return order;
}

// A text's collation key: its first eight bytes as a number decide most comparisons.
struct TextKey {
    std::uint64_t head;
    std::uint32_t at, len;
};

std::uint64_t HeadOf(std::string_view key) {
    // The first eight bytes are packed high byte first and padded with zeros, so comparing heads
    // as integers orders keys as comparing those bytes does. Keys that share the first eight
    // bytes, or where a real zero byte looks like padding, fall through to the full comparison.
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < 8; ++i)
        h = (h << 8) | (i < key.size() ? std::uint64_t((unsigned char)key[i]) : 0);
    return h;
}

// Keys of texts, or none when a cell of another kind turns up.
bool TextOrder(const rt::Array& all, std::size_t col, bool desc,
               std::vector<std::uint32_t>& order) {
    // All collation keys share one growing buffer. Keys store offsets rather than pointers because
    // the buffer can move while it grows; base is taken only after the last append.
    std::string pool;
    std::vector<std::pair<TextKey, std::uint32_t>> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        DataSet::ScanAhead(all, i, col + 1);
        const rt::Value& v = KeyOf(all[i], col);
        // The first cell that is not text abandons this fast path; SortOrder then uses the mixed
        // ordering.
        if (!v.IsText()) return false;
        const std::size_t at = pool.size();
        rt::AppendCollationKey(v.TextView(), pool);
        const std::string_view k(pool.data() + at, pool.size() - at);
        keys.push_back({{HeadOf(k), std::uint32_t(at), std::uint32_t(k.size())}, std::uint32_t(i)});
    }
    const char* base = pool.data();
    order = OrderBy(keys, desc, [base](const TextKey& a, const TextKey& b) {
        if (a.head != b.head) return a.head < b.head;
        return std::string_view(base + a.at, a.len) < std::string_view(base + b.at, b.len);
    });
    return true;
}

// Keys of numbers or of dates (day numbers are exact as doubles), or none when a cell of
// another kind turns up.
bool NumberOrder(const rt::Array& all, std::size_t col, bool desc, char kind,
                 std::vector<std::uint32_t>& order) {
    std::vector<std::pair<double, std::uint32_t>> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        DataSet::ScanAhead(all, i, col + 1);
        const rt::Value& v = KeyOf(all[i], col);
        if (v.Kind() != kind) return false;
        // Dates are sorted by day number, so one double comparison serves both kinds.
        keys.emplace_back(kind == 'N' ? v.Double() : double(v.AsDate().DayNumber()),
                          std::uint32_t(i));
    }
    order = OrderBy(keys, desc, NumberLess);
    return true;
}

// Rows by the key in column col (0-based): one kind throughout is sorted on its typed
// values, read in one pass; a mix orders kinds first (CellLess), texts in Serbian order.
std::vector<std::uint32_t> SortOrder(const rt::Array& all, std::size_t col, bool desc) {
    // The first row's cell chooses the path to try. An empty set gets kind 'U' and an empty order
    // from the mixed path.
    const char kind = all.empty() ? 'U' : KeyOf(all[0], col).Kind();
    std::vector<std::uint32_t> order;
    if (kind == 'C' && TextOrder(all, col, desc, order)) return order;
    if ((kind == 'N' || kind == 'D') && NumberOrder(all, col, desc, kind, order)) return order;
    std::vector<std::string> texts(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const rt::Value& v = KeyOf(all[i], col); v.IsText())
            texts[i] = rt::CollationKey(v.TextView());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) keys.emplace_back(i, i);
    return OrderBy(keys, desc, [&](std::uint32_t a, std::uint32_t b) {
        const rt::Value& x = KeyOf(all[a], col);
        const rt::Value& y = KeyOf(all[b], col);
        if (x.IsText() && y.IsText()) return texts[a] < texts[b];
        return CellLess(x, y);
    });
}

// Puts the rows in their new order: row k becomes the one order[k] names. The rows are
// picked from all over the array, so each is asked for a little ahead of its turn.
void Permute(rt::Array& all, const std::vector<std::uint32_t>& order) {
    // Rows are moved out of all into the new array; order must name each position exactly once.
    // The array left behind, now holding moved-from rows, is swapped away.
    rt::Array sorted;
    sorted.reserve(all.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + DataSet::kScanAhead < order.size())
            __builtin_prefetch(&all[order[k + DataSet::kScanAhead]]);
        sorted.push_back(std::move(all[order[k]]));
    }
    all.swap(sorted);
}

}  // namespace

DataSetView::~DataSetView() = default;
PairSource::~PairSource() = default;

// Text compared here is compared byte by byte. The Serbian collation applies only where SortOrder
// uses collation keys.
bool CellLess(const rt::Value& a, const rt::Value& b) {
    const int ka = KindRank(a), kb = KindRank(b);
    if (ka != kb) return ka < kb;
    switch (a.Kind()) {
        case 'N': return NumberLess(a.Double(), b.Double());
        case 'C': return a.TextView() < b.TextView();
        case 'D': return a.AsDate() < b.AsDate();
        case 'L': return !a.Bool() && b.Bool();
        default: return false;
    }
}

DataSet::DataSet()
    : Data(rt::Value::NewArray()),
      Struct_(rt::Value::NewArray()),
      Column_(rt::Value::NewArray()),
      Blank_(std::make_shared<rt::Array>()) {}

DataSet::~DataSet() = default;

void DataSet::Destroy() {
    // Everything is reset to the state after construction, including the registered views and the
    // sort order.
    Touched();
    Data = rt::Value::NewArray();
    Struct_ = rt::Value::NewArray();
    Column_ = rt::Value::NewArray();
    Blank_ = std::make_shared<rt::Array>();
    names_.clear();
    RegisterEvent.clear();
    rows_ = curTuple_ = 0;
    eofMark_ = bofMark_ = foundMark_ = false;
    created_ = false;
    ResetOrder();
}

void DataSet::SetColumns(rt::Value structure, std::vector<std::string> names) {
    Struct_ = std::move(structure);
    Column_ = rt::Value::NewArray();
    // names_ is rebuilt in step with Column_, so position i in both refers to the same column.
    names_.clear();
    names_.reserve(names.size());
    for (auto& n : names) {
        names_.push_back(FoldName(n));
        Column_.Push(std::move(n));
    }
}

void DataSet::MakeEmpty() {
    Touched();
    // The stored blank row is the shared Blank_, while rows_ = 0 still says the set has no rows.
    Data = rt::Value::List({rt::Value(Blank_)});
    rows_ = 0;
    curTuple_ = 0;
    GoTop();
}

void DataSet::SetLoaded(long count) {
    Touched();
    rows_ = count;
    // GoTop below sets curTuple_ again from rows_; the value set here does not last.
    curTuple_ = count > 0 ? 1 : 0;
    GoTop();
}

void DataSet::RemoveCurrent() {
    // Removing the only row empties the set the same way as MakeEmpty, blank row included.
    if (rows_ == 1) {
        MakeEmpty();
        return;
    }
    // The cursor must be on a row. When the last row is removed the cursor moves to the new last
    // row, and GoTo sets the marks again.
    rows().erase(rows().begin() + (curTuple_ - 1));
    --rows_;
    if (curTuple_ > rows_) curTuple_ = rows_;
    GoTo(curTuple_);
}

std::string DataSet::FoldCase(std::string_view name, bool upper) {
    return upper ? rt::Upper(name) : rt::Lower(name);
}

std::string DataSet::ClassOf(long n) const {
    const rt::ArrayRef& s = Struct_.Arr();
    if (!s || n < 1 || n > long(s->size())) return {};
    const rt::ArrayRef& d = (*s)[std::size_t(n - 1)].Arr();
    // The class is the description's second element; a missing or short description gives an empty
    // text.
    return d && d->size() >= 2 ? std::string((*d)[1].TextView()) : std::string();
}

// --- cursor --------------------------------------------------------------------------

void DataSet::GoTop() {
    if (rows_ > 0) {
        curTuple_ = 1;
        bofMark_ = true;
        eofMark_ = false;
        foundMark_ = true;
    } else {
        curTuple_ = 0;
        // With no rows the cursor is 0 and BOF and EOF are both set, with nothing found.
        bofMark_ = eofMark_ = true;
        foundMark_ = false;
    }
}

void DataSet::GoBottom() {
    if (rows_ > 0) {
        curTuple_ = rows_;
        bofMark_ = false;
        // At the bottom, EOF is already set while the cursor is still on the last row.
        eofMark_ = true;
        foundMark_ = true;
    } else {
        GoTop();
    }
}

void DataSet::GoTo(long n) {
    if (n < 1) {
        GoTop();
    } else if (n > rows_) {
        GoBottom();
    } else {
        curTuple_ = n;
        bofMark_ = eofMark_ = false;
        foundMark_ = true;
    }
}

// Returns how far the cursor really moved. With 10 rows and the cursor on 8, Skip(5) moves 2, ends
// on 10 and sets EOF. From row 3, Skip(-20) moves -2 and sets BOF.
long DataSet::Skip(long n) {
    if (rows_ == 0) return 0;
    long move;
    if (curTuple_ + n < 1) {
        move = 1 - curTuple_;
        bofMark_ = true;
        eofMark_ = false;
    } else if (curTuple_ + n > rows_) {
        move = rows_ - curTuple_;
        bofMark_ = false;
        eofMark_ = true;
    } else {
        move = n;
        bofMark_ = eofMark_ = false;
    }
    foundMark_ = true;
    curTuple_ += move;
    return move;
}

long DataSet::Skipper(double n) {
    if (rows_ == 0) return 0;
    // n is scaled by 100/rows_ and truncated: with 200 rows, Skipper(50) skips 25.
    return Skip(long(std::trunc(n * 100.0 / double(rows_))));
}

long DataSet::Position() const {
    if (rows_ == 0) return 0;
    // With 20 rows, record 5 gives 25.
    return long(double(RecNo()) * 100.0 / double(rows_));
}

long DataSet::GoPosition(double percent) {
    if (rows_ == 0) return curTuple_;
    // With 20 rows, 50 percent gives row 10; 0 percent gives 0, which the clamp raises to row 1.
    // The marks are left as they were.
    long n = long(std::trunc(double(rows_) * percent / 100.0));
    curTuple_ = std::clamp(n, 1L, rows_);  // the cursor stays on a row
    return curTuple_;
}

// --- reading -------------------------------------------------------------------------

long DataSet::Lookup(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return long(i) + 1;
    return 0;
}

long DataSet::ColPos(std::string_view name) const {
    // Exact spelling first: no folding for the common case.
    if (const long pos = Lookup(name)) return pos;
    // A plain ASCII name folds letter by letter: compare without making the folded copy.
    if (IsAscii(name)) {
        // An ASCII name that still did not match is never passed through FoldName; 0 is returned
        // after this loop.
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (EqualsAsciiNoCase(names_[i], name)) return long(i) + 1;
        return 0;
    }
    return Lookup(FoldName(name));
}

std::string DataSet::ColName(long n) const {
    if (n < 1 || n > ColCount()) return {};
    return Column_[std::size_t(n)].Text();
}

long DataSet::StoredRows() const { return Data.Arr() ? long(rows().size()) : 0; }

const rt::Array& DataSet::RowAt(long n) const {
    // Counts stored rows, so on an empty set row 1 is the blank row.
    if (!Data.Arr() || n < 1 || n > long(rows().size())) return kNoRow;
    const rt::ArrayRef& r = rows()[std::size_t(n - 1)].Arr();
    return r ? *r : kNoRow;
}

const rt::Value& DataSet::Cell(long row, long column) const {
    const rt::Array& r = RowAt(row);
    if (column < 1 || column > long(r.size())) return kNil;
    return r[std::size_t(column - 1)];
}

rt::Value DataSet::Get(long column) const {
    // An unknown column gives the text "NIL", not a nil value.
    if (column < 1 || column > ColCount()) return "NIL";
    // With no rows, the value comes from the column class: empty text for C and M, 0 for N, an
    // empty date for D, and nil for any other class.
    if (rows_ == 0) {
        const std::string c = ClassOf(column);
        if (c == "C" || c == "M") return std::string();
        if (c == "N") return 0;
        if (c == "D") return rt::Date();
        return {};
    }
    return Cell(curTuple_, column);
}

rt::Value DataSet::Get(std::string_view name) const {
    const long pos = ColPos(name);
    if (pos == 0) return "NIL";
    return Get(pos);
}

rt::Value DataSet::Get(const rt::Value& xColumn) const {
    if (xColumn.IsText()) return Get(std::string_view(xColumn.Text()));
    if (xColumn.IsNumber()) {
        const double d = xColumn.Double();
        // A column number that is not whole, such as 2.5, is treated as unknown.
        if (d != std::trunc(d)) return "NIL";
        return Get(long(d));
    }
    return "NIL";
}

rt::Value DataSet::GetRow() const {
    if (rows_ == 0 || curTuple_ < 1 || curTuple_ > long(rows().size())) return {};
    return rows()[std::size_t(curTuple_ - 1)];
}

rt::Value DataSet::GetData(std::string_view prefix) const {
    rt::Value out = rt::Value::NewArray();
    for (long i = 1; i <= ColCount(); ++i)
        out.Push(rt::Value::List({std::string(prefix) + Column_[std::size_t(i)].Text(), Get(i)}));
    return out;
}

void DataSet::SetNoIVar(std::string_view name, const rt::Value& value) {
    const long pos = ColPos(name);
    // Nothing is written when the column is unknown, the set is empty, or the current row is too
    // short for the column.
    if (pos == 0 || rows_ == 0) return;
    const rt::ArrayRef& r = rows()[std::size_t(curTuple_ - 1)].Arr();
    if (r && pos <= long(r->size())) (*r)[std::size_t(pos - 1)] = value;
}

rt::Value DataSet::Block(long xnElement) {
    // The block follows the cursor: it reads the stored row at RecNo() on every call.
    std::weak_ptr<rt::Object> self = weak_from_this();
    return rt::Value(rt::Block([self, xnElement](std::span<const rt::Value>) -> rt::Value {
        auto obj = self.lock();
        if (!obj) return {};
        auto* ds = static_cast<DataSet*>(obj.get());
        return ds->Cell(ds->RecNo(), xnElement);
    }));
}

rt::Value DataSet::ImgBlock(long xnElement, const rt::Value& xnResIdle, const rt::Value& xnResTrue,
                            const rt::Value& xnResFalse) {
    std::weak_ptr<rt::Object> self = weak_from_this();
    return rt::Value(rt::Block([=](std::span<const rt::Value>) -> rt::Value {
        auto obj = self.lock();
        // While the data set is gone or the cell is nil the block gives xnResIdle; otherwise the
        // cell's truth value picks xnResTrue or xnResFalse.
        if (!obj) return xnResIdle;
        auto* ds = static_cast<DataSet*>(obj.get());
        const rt::Value& v = ds->Cell(ds->RecNo(), xnElement);
        if (v.IsNil()) return xnResIdle;
        return v.Bool() ? xnResTrue : xnResFalse;
    }));
}

// --- search key ----------------------------------------------------------------------

long DataSet::IndexOn(const rt::Value& xncColumn, std::string_view direction) {
    // Idx is cleared first, so an unknown column leaves no active index and the rows in their
    // order.
    Idx = 0;
    const long nStruct = Struct_.Arr() ? long(Struct_.Arr()->size()) : 0;
    if (xncColumn.IsText()) {
        const std::string wanted = rt::Upper(xncColumn.Text());
        for (long i = 1; i <= nStruct; ++i) {
            // Names are compared upper-cased and the first structure entry that matches wins.
            if (rt::Upper(Struct_[std::size_t(i)][1].Text()) == wanted) {
                Idx = i;
                break;
            }
        }
    } else if (xncColumn.IsNumber()) {
        const long n = long(xncColumn.Int());
        if (n >= 1 && n <= nStruct) Idx = n;
    }
    if (Idx > 0) {
        // Only the first three letters count, case ignored: "desc" and "DESCENDING" sort
        // descending, and anything else, empty included, sorts ascending.
        const bool desc = rt::Upper(rt::Left(direction, 3)) == "DES";
        Permute(rows(), SortOrder(rows(), std::size_t(Idx - 1), desc));
        sortedBy_ = Idx;
        sortedDesc_ = desc;
        GoTop();
    }
    return Idx;
}

bool DataSet::Seek(const rt::Value& xSearch) {
    if (Idx <= 0) {
        const std::string title = SeekTitle();
        if (title.empty()) rt::MsgBox("Nema aktivnog indeksa u DataSet-u !");
        else rt::MsgBox("Nema aktivnog indeksa u DataSet-u !", title);
        // Without an index the found mark is returned unchanged and the cursor does not move.
        return foundMark_;
    }
    const rt::Array& all = std::as_const(*this).rows();
    const std::size_t col = std::size_t(Idx - 1);
    // The searched value's kind is looked at once; each row then compares one typed cell.
    auto first = [&](auto same) -> long {
        // Rows are scanned from the top and the first equal cell wins; text matches exactly, byte
        // for byte, not by collation.
        for (std::size_t i = 0; i < all.size(); ++i) {
            ScanAhead(all, i, col + 1);
            if (same(KeyOf(all[i], col))) return long(i) + 1;
        }
        return 0;
    };
    long found = 0;
    // A number searched in a number column uses the typed column's values. When that is not
    // available, the per-row comparison below is used.
    const DsNumColumn* typed = xSearch.IsNumber() ? NumberColumn(Idx) : nullptr;
    if (typed) {
        const double d = xSearch.Double();
        const auto& v = typed->v;
        const auto at =
            std::isnan(d) ? std::find_if(v.begin(), v.end(), [](double x) { return std::isnan(x); })
                          : std::find(v.begin(), v.end(), d);
        found = at == v.end() ? 0 : long(at - v.begin()) + 1;
    } else if (xSearch.IsNumber() && std::isnan(xSearch.Double())) {
        found = first([](const rt::Value& v) { return v.IsNumber() && std::isnan(v.Double()); });
    } else if (xSearch.IsNumber()) {
        const double d = xSearch.Double();
        found = first([d](const rt::Value& v) { return v.IsNumber() && v.Double() == d; });
    } else if (xSearch.IsText()) {
        const std::string_view t = xSearch.TextView();
        found = first([t](const rt::Value& v) { return v.IsText() && v.TextView() == t; });
    } else if (xSearch.IsDate()) {
        const rt::Date d = xSearch.AsDate();
        found = first([d](const rt::Value& v) { return v.IsDate() && v.AsDate() == d; });
    } else {
        // A row too short for the key column has no cell there, not a NIL one.
        found = first([&xSearch](const rt::Value& v) {
            return &v != &kNil && v.Kind() == xSearch.Kind() && v == xSearch;
        });
    }
    if (found > 0) {
        // A match moves the cursor and sets found; the BOF and EOF marks are left as they were.
        // Without a match the cursor stays where it was.
        curTuple_ = found;
        foundMark_ = true;
        return true;
    }
    foundMark_ = false;
    return false;
}

const DsNumColumn* DataSet::NumberColumn(long column) const {
    // On an empty data set the stored row is the blank one, which no scan counts.
    if (rows_ <= 0 || column < 1 || std::size_t(rows_) != rows().size()) return nullptr;
    // Null makes Seek fall back to the scan of rows; otherwise typed_ supplies the values for this
    // column, and changes_ is passed along with them.
    return typed_.Numbers(Data.Arr(), std::size_t(rows_), std::size_t(column - 1), changes_);
}

void DataSet::SendEvent(int nOp) {
    // By index: a view may register another one while it is called.
    for (std::size_t i = 0; i < RegisterEvent.size(); ++i)
        if (RegisterEvent[i]) RegisterEvent[i]->HandleEvent(kDataSetEvent, nOp, rt::Value());
}

}  // namespace relata
