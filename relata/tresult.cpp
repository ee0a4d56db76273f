/*
 * Wraps one query result from the client library as a record set with a row cursor and values that
 * can be read by column name or by position. The constructor and Feed cache the row and column
 * counts and the library's cell getters, and the constructor also caches lower-cased column names
 * and a type group for each column. Reads go from a name through Lookup to a one-based position,
 * then through Convert and CellText to the raw cell, and Typed turns that text into a runtime
 * value. Skip, GoTo and the other cursor methods move cur_ and keep bof_ and eof_ in step with it.
 */
#include "relata/tresult.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "relata/trelata.h"
#include "relata/typetable.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// The first argument must already be lower case; only ASCII capitals in the second are folded, so
// names with other letters need the full lowering that Lookup does afterwards.
bool EqualsLowered(std::string_view lowered, std::string_view arg) {
    if (lowered.size() != arg.size()) return false;
    if (arg == lowered) return true;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        char c = arg[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lowered[i]) return false;
    }
    return true;
}

// A number as the server writes it (sign, digits, one point) is read where it lies; any
// other text takes the general reader, which gives the same answer for these.
rt::Number CellNumber(std::string_view t) {
    // dec counts only the digits after the point, so "-12.345" becomes Number(-12.345, 3); a plus
    // sign, an exponent or a second point sends the whole text to rt::ParseNumber.
    int dec = 0;
    bool dot = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') dec += dot;
        else if (c == '.' && !dot) dot = true;
        else if (!(c == '-' && i == 0)) return rt::ParseNumber(std::string(t));
    }
    double v = 0.0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // An empty cell, a lone "-" or a lone "." fails from_chars and reads as zero with no decimals.
    if (res.ec != std::errc() || t.empty()) return rt::Number(0.0, 0);
    return rt::Number(v, dec);
}

}  // namespace

// A type name that FindType does not know gives Group::None, which Typed keeps as text.
TResult::Group TResult::GroupOf(std::string_view t) {
    const TypeEntry* type = FindType(t);
    if (!type) return Group::None;
    switch (type->group) {
        case TypeGroup::Number: return Group::Number;
        case TypeGroup::Date: return Group::Date;
        case TypeGroup::Logical: return Group::Logical;
        case TypeGroup::Text: return Group::Text;
        case TypeGroup::Timestamp: return Group::Timestamp;
    }
    return Group::None;
}

std::shared_ptr<TResult> TResult::New(const std::shared_ptr<TRelata>& conn, PgResult* res,
                                      const rt::Value& types, std::shared_ptr<const PqLib> handle) {
    return std::make_shared<TResult>(conn, res, types, std::move(handle));
}

// The result pointer may be null; the counts then stay at their defaults, and with no rows bof_
// and eof_ both start true.
TResult::TResult(const std::shared_ptr<TRelata>& conn, PgResult* res, const rt::Value& types,
                 std::shared_ptr<const PqLib> handle)
    : handle_(std::move(handle)), conn_(conn), res_(res) {
    const PqLib* lib = handle_.get();
    if (res_) {
        ntuples_ = PQNTUPLES(lib, res_);
        nfields_ = PQNFIELDS(lib, res_);
    }
    rows = ntuples_;
    cols = nfields_;
    cur_ = 0;
    eof_ = bof_ = rows == 0;
    FieldNames = GetFieldNames();
    // hintUnique_ lines up with FieldNames, one flag for each name that occurs exactly once, and
    // only those columns may be answered from the lookup hint.
    for (const auto& f : FieldNames)
        hintUnique_.push_back(std::count(FieldNames.begin(), FieldNames.end(), f) == 1);
    // The getters are cached so that CellText calls them straight through the pointers; Destroy
    // sets them back to null.
    if (lib) {
        getvalue_ = lib->PQgetvalue;
        getlength_ = lib->PQgetlength;
    }

    // Each table entry is matched on its second element, a numeric type oid, and gives its third
    // element as the type name; a column with no match gets an empty name.
    const rt::ArrayRef& table = types.Arr();
    if (table && !table->empty()) {
        FieldTypes.reserve(std::size_t(cols) + 1);
        for (int i = 0; i < nfields_; ++i) {
            const double oid = double(FType(i));
            std::string name;
            for (const rt::Value& entry : *table) {
                if (entry[1].IsNumber() && entry[1].Double() == oid) {
                    name = entry[2].Text();
                    break;
                }
            }
            FieldTypes.push_back(std::move(name));
        }
        // FieldTypes therefore holds one entry more than there are columns, while groups_ holds
        // exactly one entry per column.
        FieldTypes.emplace_back();  // the client library knows no column after the last
        for (int i = 0; i < nfields_; ++i) groups_.push_back(GroupOf(FieldTypes[i]));
    } else {
        // With no type table, every column is read as plain text through Group::Untyped.
        groups_.assign(std::size_t(nfields_), Group::Untyped);
    }
}

TResult::~TResult() { Destroy(); }

// Property names are compared after lowering, and any name that is not a property is looked up as
// a column of the current row.
rt::Value TResult::GetNoIVar(std::string_view name) {
    const std::string n = rt::Lower(name);
    if (n == "rows") return rows;
    if (n == "cols") return cols;
    if (n == "curtuple") return cur_;
    if (n == "exist") return Exist();
    if (n == "eof") return Eof();
    if (n == "bof") return Bof();
    if (n == "recno") return RecNo();
    if (n == "position") return Position();
    if (n == "fieldnames" || n == "getfieldnames") {
        rt::Value a = rt::Value::NewArray();
        for (const auto& f : FieldNames) a.Push(f);
        return a;
    }
    if (n == "fieldtypes") {
        rt::Value a = rt::Value::NewArray();
        for (const auto& f : FieldTypes) a.Push(f);
        return a;
    }
    if (n == "getdata") return GetData();
    if (n == "cmdstatus") return CmdStatus();
    if (n == "cmdtuples") return CmdTuples();
    if (n == "oidvalue") return (long long)OidValue();
    if (n == "oidstatus") return OidStatus();
    if (n == "resultstatus") return ResultStatus();
    if (n == "resulterrormessage") return ResultErrorMessage();
    if (n == "binarytuples") return BinaryTuples();
    return FieldGet(name);
}

// The public rows and cols keep their last values; only the cached counts are zeroed, so the
// bounds checks in the accessors refuse every cell afterwards.
void TResult::Destroy() {
    if (!res_) return;
    PQCLEAR(handle_.get(), res_);
    res_ = nullptr;
    getvalue_ = nullptr;
    getlength_ = nullptr;
    ntuples_ = nfields_ = 0;
}

// Only the result, the counts, rows and the cursor are renewed, so the column names, types and
// groups from construction are used to read the new result.
void TResult::Feed(PgResult* next) {
    const PqLib* lib = handle_.get();
    if (res_) PQCLEAR(lib, res_);
    res_ = next;
    ntuples_ = res_ ? PQNTUPLES(lib, res_) : 0;
    nfields_ = res_ ? PQNFIELDS(lib, res_) : 0;
    if (lib && res_) {
        getvalue_ = lib->PQgetvalue;
        getlength_ = lib->PQgetlength;
    }
    rows = ntuples_;
    cur_ = 0;
    eof_ = bof_ = rows == 0;
}

// --- client-library accessors ----------------------------------------------------------

std::string TResult::FName(int column) const {
    // The accessors here return a neutral value (empty, 0 or -1) for a missing result or an
    // out-of-range column instead of calling the library.
    if (!res_ || column < 0 || column >= nfields_) return {};
    return PqText(PQFNAME(handle_.get(), res_, column));
}

int TResult::FNumber(const std::string& name) const {
    if (!res_) return -1;
    return PQFNUMBER(handle_.get(), res_, name.c_str());
}

PgOid TResult::FType(int column) const {
    if (!res_ || column < 0 || column >= nfields_) return 0;
    return PQFTYPE(handle_.get(), res_, column);
}

int TResult::FMod(int column) const {
    if (!res_ || column < 0 || column >= nfields_) return -1;
    return PQFMOD(handle_.get(), res_, column);
}

int TResult::FSize(int column) const {
    if (!res_ || column < 0 || column >= nfields_) return 0;
    return PQFSIZE(handle_.get(), res_, column);
}

std::string TResult::GetValue(long row, long column) const {
    // Row and column are zero-based here, unlike the one-based positions used by FieldGet.
    if (row < 0 || row >= ntuples_ || column < 0 || column >= nfields_ || !getvalue_) return {};
    return PqText(getvalue_(res_, int(row), int(column)));
}

int TResult::GetLength(long row, long column) const {
    if (row < 0 || row >= ntuples_ || column < 0 || column >= nfields_) return 0;
    return PQGETLENGTH(handle_.get(), res_, int(row), int(column));
}

bool TResult::GetIsNULL(long row, long column) const {
    if (row < 0 || row >= ntuples_ || column < 0 || column >= nfields_) return false;
    return PQGETISNULL(handle_.get(), res_, int(row), int(column)) == 1;
}

bool TResult::BinaryTuples() const { return res_ && PQBINARYTUPLES(handle_.get(), res_) == 1; }

std::string TResult::CmdStatus() const {
    return res_ ? PqText(PQCMDSTATUS(handle_.get(), res_)) : std::string();
}

std::string TResult::CmdTuples() const {
    return res_ ? PqText(PQCMDTUPLES(handle_.get(), res_)) : std::string();
}

PgOid TResult::OidValue() const { return res_ ? PQOIDVALUE(handle_.get(), res_) : 0; }

std::string TResult::OidStatus() const {
    return res_ ? PqText(PQOIDSTATUS(handle_.get(), res_)) : std::string();
}

int TResult::ResultStatus() const { return PQRESULTSTATUS(handle_.get(), res_); }

// Turns a status code into its text; no result is needed for this.
std::string TResult::ResStatus(int status) const {
    return PqText(PQRESSTATUS(handle_.get(), status));
}

std::string TResult::ResultErrorMessage() const {
    return res_ ? PqText(PQRESULTERRORMESSAGE(handle_.get(), res_)) : std::string();
}

std::string TResult::ResultErrorField(int fieldcode) const {
    return res_ ? PqText(PQRESULTERRORFIELD(handle_.get(), res_, fieldcode)) : std::string();
}

// The connection is held weakly, so once it is gone these helpers return null or an empty string.
std::shared_ptr<TResult> TResult::MakeEmptyPGResult(int status) const {
    auto conn = conn_.lock();
    return conn ? conn->MakeEmptyPGResult(status) : nullptr;
}

std::string TResult::EscapeString(const std::string& text) const {
    auto conn = conn_.lock();
    return conn ? conn->EscapeString(text) : std::string();
}

std::string TResult::EscapeBytea(const std::string& bytes) const {
    auto conn = conn_.lock();
    return conn ? conn->EscapeBytea(bytes) : std::string();
}

std::string TResult::UnescapeBytea(const std::string& text) const {
    auto conn = conn_.lock();
    return conn ? conn->UnescapeBytea(text) : std::string();
}

// --- values ----------------------------------------------------------------------------

long TResult::Lookup(std::string_view name) const {
    // Rows are mostly read column after column: try the one after the last hit first.
    // Only a unique name may be taken from the hint (duplicates resolve to the leftmost).
    const std::size_t n = FieldNames.size();
    // hint_ holds the index just after the last hit, so after column 3 of 5 the next call tries
    // column 4, and after the last column it tries column 0.
    const std::size_t h = hint_ < n ? hint_ : 0;  // after the last column comes the first
    if (n == hintUnique_.size() && h < n && hintUnique_[h] && EqualsLowered(FieldNames[h], name)) {
        hint_ = h + 1;
        return long(hint_);
    }
    // Column names are plain ASCII almost always: fold while comparing, no copy.
    for (std::size_t i = 0; i < n; ++i) {
        if (EqualsLowered(FieldNames[i], name)) {
            hint_ = i + 1;
            return long(i) + 1;
        }
    }
    // An ASCII name already failed the folding comparison, so lowering it could not find anything
    // new.
    if (IsAscii(name)) return 0;
    const std::string lowered = rt::Lower(name);
    for (std::size_t i = 0; i < FieldNames.size(); ++i)
        if (FieldNames[i] == lowered) return long(i) + 1;
    return 0;
}

// Shows a message box that names the argument, then returns an empty value.
rt::Value TResult::Missing(const rt::Value& argument) {
    rt::MsgBox("Trazeno polje ne postoji [" + argument.ToText() + "] !", "Paznja");
    return {};
}

// With no rows, the empty value follows the column's group: 0 for numbers, an empty date, false,
// an empty string or nil.
rt::Value TResult::EmptyValue(long position) const {
    if (position > long(groups_.size())) return {};
    switch (groups_[std::size_t(position - 1)]) {
        case Group::Number: return 0;
        case Group::Date: return rt::Date();
        case Group::Logical: return false;
        case Group::Text:
        case Group::Timestamp: return std::string();
        case Group::Untyped:
        case Group::None: return {};
    }
    return {};
}

// The view points into the result's own memory and is valid only until Destroy or Feed clears that
// result.
std::string_view TResult::CellText(long r, long c) const {
    if (r < 0 || r >= ntuples_ || c < 0 || c >= nfields_ || !getvalue_) return {};
    const char* p = getvalue_(res_, int(r), int(c));
    if (!p) return {};
    // The length comes with the cell: no scan for its end.
    return getlength_ ? std::string_view(p, std::size_t(getlength_(res_, int(r), int(c))))
                      : std::string_view(p);
}

TResult::Group TResult::GroupAt(long c) const {
    return c >= 0 && c < long(groups_.size()) ? groups_[std::size_t(c)] : Group::None;
}

bool TResult::KeepsText(Group g) {
    // A type outside the table keeps its text rather than losing it.
    return g == Group::Untyped || g == Group::Text || g == Group::None;
}

rt::Value TResult::Typed(Group g, std::string_view text) {
    switch (g) {
        case Group::Untyped:
        case Group::Text:
        case Group::None: return rt::Value(text);
        // Empty text in a numeric column gives 0, not nil.
        case Group::Number: return text.empty() ? rt::Value(0) : rt::Value(CellNumber(text));
        case Group::Date: return rt::Date::Parse(text);  // reads "/" as "." already
        case Group::Logical:
            // Only "t" and "f" become logical values; any other text, including an empty NULL
            // cell, gives nil.
            if (text == "t") return true;
            if (text == "f") return false;
            return {};
        case Group::Timestamp: {
            // Keeps the first 19 characters, so anything after that length, such as fractional
            // seconds, is dropped.
            std::string s(text.substr(0, 19));
            std::replace(s.begin(), s.end(), '/', '.');
            return s;
        }
    }
    return {};
}

// A positive row is one-based, and 0 or less means the current row, which is zero-based; for
// example, position 2 with row 0 and cur_ 4 reads cell (4, 1).
rt::Value TResult::Convert(long position, long row) {
    if (rows == 0) return EmptyValue(position);
    const long r = row > 0 ? row - 1 : cur_;
    return Typed(GroupAt(position - 1), CellText(r, position - 1));
}

// The array has cols + extra slots; the extra slots are left for the caller.
rt::Value TResult::RowArray(long row, std::size_t extra) {
    const long r = row - 1;
    // With no rows or a row out of range, each column goes through Convert, so every slot gets an
    // empty value for its group.
    if (rows == 0 || r < 0 || r >= ntuples_) {
        rt::Value out = rt::Value::NewArray(std::size_t(cols) + extra);
        for (long c = 1; c <= cols; ++c) out.Set(std::size_t(c), Convert(c, row));
        return out;
    }
    // Long texts go into the row's own block: one allocation for the whole row.
    std::size_t room = 0;
    // Only text longer than kInlineText needs room in the block; shorter text fits inside its
    // value.
    for (long c = 0; c < cols; ++c) {
        if (!KeepsText(GroupAt(c))) continue;
        const std::size_t n = CellText(r, c).size();
        if (n > rt::Value::kInlineText) room += n;
    }
    rt::Value out = rt::Value::NewArray(std::size_t(cols) + extra, room);
    rt::Array& cells = *out.Arr();
    for (long c = 0; c < cols; ++c) {
        const Group g = GroupAt(c);
        const std::string_view text = CellText(r, c);
        if (KeepsText(g)) out.PutText(std::size_t(c + 1), text);
        else cells[std::size_t(c)] = Typed(g, text);
    }
    return out;
}

// The one-based position from Lookup is passed on as it is; a name that is not found shows the
// message from Missing.
rt::Value TResult::FieldGet(std::string_view name, long row) {
    const long pos = Lookup(name);
    if (pos <= 0) return Missing(rt::Value(name));
    return Convert(pos, row);
}

rt::Value TResult::FieldGet(long position, long row) {
    if (position <= 0) return Missing(rt::Value(position));
    return Convert(position, row);
}

rt::Value TResult::FieldGet(const rt::Value& nameOrPosition, long row) {
    if (nameOrPosition.IsNumber()) return FieldGet(long(nameOrPosition.Int()), row);
    if (nameOrPosition.IsText()) return FieldGet(std::string_view(nameOrPosition.Text()), row);
    return Missing(nameOrPosition);
}

// Gives the raw text of the current row without typing it, and an empty string without a message
// when the column is missing.
std::string TResult::FieldValue(const rt::Value& nameOrPosition) {
    long pos = 0;
    if (nameOrPosition.IsNumber()) pos = long(nameOrPosition.Int());
    else if (nameOrPosition.IsText()) pos = Lookup(nameOrPosition.Text());
    if (pos <= 0) return {};
    return GetValue(cur_, pos - 1);
}

rt::Value TResult::FieldBlock(const std::string& name) {
    long pos = 0;
    if (rows > 0) pos = Lookup(name);
    // With no rows or an unknown name, the block always yields an empty string, even if rows
    // arrive later through Feed.
    if (pos <= 0)
        return rt::Value(rt::Block([](std::span<const rt::Value>) { return rt::Value(""); }));
    // The block holds the result weakly and looks the name up again at each call, so it reads
    // whatever row is current then, and yields an empty string once the result is gone.
    std::weak_ptr<TResult> self = std::static_pointer_cast<TResult>(shared_from_this());
    return rt::Value(rt::Block([self, name](std::span<const rt::Value>) -> rt::Value {
        auto res = self.lock();
        return res ? res->FieldGet(name) : rt::Value("");
    }));
}

// Names are lowered once here; Lookup relies on this when it compares them with EqualsLowered.
std::vector<std::string> TResult::GetFieldNames() const {
    std::vector<std::string> names;
    names.reserve(std::size_t(nfields_));
    for (int i = 0; i < nfields_; ++i) names.push_back(rt::Lower(FName(i)));
    return names;
}

// Each pair holds the library's column name as given, not lowered, and that column's value at the
// current row.
rt::Value TResult::GetData() {
    rt::Value out = rt::Value::NewArray();
    for (long i = 1; i <= cols; ++i) out.Push(rt::Value::List({FName(int(i - 1)), FieldGet(i)}));
    return out;
}

// --- cursor ----------------------------------------------------------------------------

long TResult::Skip(long count) {
    // The move is clamped to the first and last row; with 5 rows and cur_ 3, Skip(4) moves 1 and
    // sets eof_, and Skip(-5) moves -3 and sets bof_; the actual move is returned.
    const long c = cur_;
    long move;
    if (rows == 0) {
        move = 0;
        bof_ = eof_ = true;
    } else if (c + count < 0) {
        move = -c;
        bof_ = true;
        eof_ = false;
    } else if (c + count > rows - 1) {
        move = rows - 1 - c;
        bof_ = false;
        eof_ = true;
    } else {
        move = count;
        bof_ = eof_ = false;
    }
    cur_ = c + move;
    return move;
}

// With no rows, the cursor is set to -1 with eof_ true and bof_ false.
void TResult::GoTop() {
    cur_ = 0;
    bof_ = eof_ = false;
    if (rows == 0) {
        cur_ = -1;
        eof_ = true;
    }
}

// An out-of-range target only sets bof_ or eof_ and leaves cur_ where it was; the returned cursor
// shows this.
long TResult::GoTo(long n) {
    if (n >= 0 && n <= rows - 1) {
        cur_ = n;
        bof_ = eof_ = false;
    } else if (n < 0) {
        bof_ = true;
        eof_ = false;
    } else {
        eof_ = true;
        bof_ = false;
    }
    return cur_;
}

long TResult::GoTo(const rt::Value& n) {
    if (!n.IsNumber()) return cur_;
    return GoTo(long(n.Int()));
}

// With no rows this sets cur_ to -1 and leaves both flags false.
void TResult::GoBottom() {
    cur_ = rows - 1;
    bof_ = eof_ = false;
}

// Gives RecNo as a percentage of rows, and 0 when there are no rows.
double TResult::Position() const {
    if (rows == 0) return 0;
    return double(RecNo()) * 100.0 / double(rows);
}

// The index is truncated and capped at the last row, so with 8 rows 50% gives 4 and 100% gives 7;
// bof_ and eof_ are not changed.
long TResult::GoPosition(double percentage) {
    long n = long(std::trunc(double(rows) * percentage / 100.0));
    if (n > rows - 1) n = rows - 1;
    cur_ = n;
    return cur_;
}

}  // namespace relata
