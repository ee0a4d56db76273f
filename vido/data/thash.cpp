/*
 * Implements THash, a table held in memory as an array of row arrays, with a blank row built from
 * the column descriptors. New only stores a structure and rows; Create builds the columns and the
 * blank row and loads the rows. Append, Update, Delete and Zap then change the rows, and each
 * sends its event once its change succeeds. New and Create deep-copy the arrays they are given, so
 * the caller's arrays are not shared with the table.
 */
#include "vido/data/thash.h"

#include <algorithm>

#include "runtime/ui.h"

namespace vido {

namespace {

const rt::Value kNoValue;

// Arrays copied all the way down; objects and code blocks stay shared.
rt::Value DeepCopy(const rt::Value& v) {
    // Non-arrays, and array values without storage, are returned as they are.
    if (!v.IsArray() || !v.Arr()) return v;
    auto out = std::make_shared<rt::Array>();
    out->reserve(v.Arr()->size());
    for (const rt::Value& item : *v.Arr()) out->push_back(DeepCopy(item));
    return rt::Value(std::move(out));
}

rt::Value BlankOf(const rt::Value& descriptor) {
    // A fifth descriptor position, when present, is the blank value as given, whatever the type.
    if (descriptor.Size() >= 5) return descriptor[5];
    const std::string type = descriptor[2].Text();
    if (type == "C" || type == "M") return std::string();
    if (type == "N") return 0;
    if (type == "D") return rt::Date();
    if (type == "L") return false;
    if (type == "B")
        return rt::Value(rt::Block([](std::span<const rt::Value>) { return rt::Value(); }));
    return {};  // "O", and letters the table does not know
}

}  // namespace

// Nothing is built here; Create must follow before Append accepts rows.
std::shared_ptr<THash> THash::New(const rt::Value& aStruct, const rt::Value& aData) {
    auto h = std::make_shared<THash>();
    h->Struct_ = aStruct.IsArray() ? aStruct : rt::Value::NewArray();
    h->Data = aData.IsArray() ? DeepCopy(aData) : rt::Value::NewArray();
    return h;
}

std::string THash::FoldName(std::string_view name) const { return FoldCase(name, true); }

THash& THash::Create(const rt::Value& aStruct, const rt::Value& aData) {
    // Without arguments Create rebuilds from the stored structure and rows.
    const rt::Value structure = DeepCopy(aStruct.IsArray() ? aStruct : Struct_);
    rt::Value data;
    if (aData.IsArray()) data = DeepCopy(aData);
    else if (!created_ || rows_ > 0) data = DeepCopy(Data);  // not the blank row of an empty table
    else data = rt::Value::NewArray();

    // One blank value per descriptor, in column order; the name and type come from descriptor
    // positions 1 and 2.
    Blank_ = std::make_shared<rt::Array>();
    std::vector<std::string> names;
    if (structure.Arr()) {
        for (const rt::Value& d : *structure.Arr()) {
            names.push_back(d[1].Text());
            Blank_->push_back(BlankOf(d));
        }
    }
    SetColumns(structure, std::move(names));
    ResetOrder();
    const long n = data.Arr() ? long(data.Arr()->size()) : 0;
    // With no rows MakeEmpty is used, and Append later recognises that state by rows_ being 0.
    if (n == 0) {
        MakeEmpty();
    } else {
        Data = data;
        SetLoaded(n);
    }
    // From now on, Create without rows keeps the current rows only if there are any.
    created_ = true;
    return *this;
}

// A column of type M also takes C values; any other type takes only values of its own single
// letter, so an N column refuses text.
bool THash::Accepts(long column, const rt::Value& value) const {
    const std::string type = ClassOf(column);
    const char kind = value.Kind();
    if (type.size() == 1 && type[0] == kind) return true;
    return type == "M" && kind == 'C';
}

bool THash::Matches(const rt::Value& xaField, const rt::Value& xaValue,
                    std::vector<std::pair<long, rt::Value>>& cells) const {
    // Every cell is checked and collected before Update writes any of them, so one wrong value
    // leaves the row unchanged.
    for (std::size_t p = 1; p <= xaField.Size(); ++p) {
        const rt::Value name = xaField[p];
        const long col = name.IsText() ? ColPos(name.Text()) : 0;
        if (col == 0) continue;  // names the table lacks are skipped
        const rt::Value value = xaValue[p];
        if (!Accepts(col, value)) {
            // The wrong kind is reported to the user in a message box and the whole call fails.
            rt::MsgBox("Pogresna struktura podataka !", "Paznja");
            return false;
        }
        cells.emplace_back(col, value);
    }
    return true;
}

bool THash::Append(const rt::Value& xaField, const rt::Value& xaValue) {
    // Before Create there is no blank row to copy, and the rows given to New are not yet
    // the table's: appending would drop them.
    if (!created_ || !xaField.IsArray()) return false;
    // The new row is built in place from the blank row, its long texts kept in the row's
    // own block; a value of the wrong kind drops it before anything changed.
    const rt::Array& names = *xaField.Arr();
    const rt::ArrayRef& values = xaValue.Arr();
    // Positions beyond the given values read as NIL.
    auto valueAt = [&values](std::size_t p) -> const rt::Value& {
        return values && p < values->size() ? (*values)[p] : kNoValue;
    };
    std::size_t room = 0;
    // Room is reserved for plain texts too long to sit inline; for example, two such texts of 30
    // and 50 bytes need 80.
    for (std::size_t p = 0; p < names.size(); ++p)
        if (const rt::Value& v = valueAt(p); v.IsText() && v.Tag() == rt::TextTag::Plain)
            if (v.TextView().size() > rt::Value::kInlineText) room += v.TextView().size();
    rt::Value row = rt::Value::NewArray(Blank_->size(), room);
    rt::Array& cells = *row.Arr();
    std::copy(Blank_->begin(), Blank_->end(), cells.begin());
    for (std::size_t p = 0; p < names.size(); ++p) {
        const rt::Value& name = names[p];
        const long col = name.IsText() ? ColPos(name.TextView()) : 0;
        if (col == 0) continue;  // names the table lacks are skipped
        const rt::Value& value = valueAt(p);
        if (!Accepts(col, value)) {
            rt::MsgBox("Pogresna struktura podataka !", "Paznja");
            return false;
        }
        // A column past the row's length is skipped.
        if (std::size_t(col) > cells.size()) continue;
        if (value.IsText() && value.Tag() == rt::TextTag::Plain)
            row.PutText(std::size_t(col), value.TextView());
        else cells[std::size_t(col - 1)] = value;
    }
    // An empty table's only row is the blank one, so the first appended row replaces it.
    if (rows_ == 0) Data = rt::Value::NewArray();  // the blank row goes
    rows().push_back(std::move(row));
    ++rows_;
    // The cursor moves to the new row before listeners hear of it.
    GoBottom();
    SendEvent(relata::kOpAppend);
    return true;
}

bool THash::Update(const rt::Value& xaField, const rt::Value& xaValue) {
    // Fails when there is no row or the field names are not an array.
    if (rows_ == 0 || !xaField.IsArray()) return false;
    std::vector<std::pair<long, rt::Value>> cells;
    if (!Matches(xaField, xaValue, cells)) return false;
    // RecNo is 1-based, so RecNo() - 1 indexes the current row.
    const rt::ArrayRef& row = rows()[std::size_t(RecNo() - 1)].Arr();
    if (!row) return false;
    for (auto& [col, value] : cells)
        if (std::size_t(col) <= row->size()) (*row)[std::size_t(col - 1)] = std::move(value);
    SendEvent(relata::kOpUpdate);
    return true;
}

bool THash::Delete() {
    // Fails unless there is a current row within 1..rows_.
    if (rows_ == 0 || curTuple_ < 1 || curTuple_ > rows_) return false;
    RemoveCurrent();
    SendEvent(relata::kOpDelete);
    return true;
}

bool THash::Zap() {
    // Always succeeds and sends its event, even on an empty table.
    MakeEmpty();
    SendEvent(relata::kOpZap);
    return true;
}

}  // namespace vido
