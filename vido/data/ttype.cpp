/*
 * Keeps the record's pairs in one vector searched from the front. Find is the single lookup: Get
 * and GetNoIVar read through it, and SetNoIVar, with Append on top of it, writes through it so
 * that a known name keeps its place. SetData rebuilds the vector wholesale without any merging.
 */
#include "vido/data/ttype.h"

#include "runtime/text.h"

namespace vido {

namespace {

// A usable pair of an argument array: an array whose first element is a text.
bool IsPair(const rt::Value& pair) {
    // Indexing is 1-based: pair[1] is the name and pair[2] the value.
    return pair.IsArray() && pair.Arr() && pair.Size() >= 1 && pair[1].IsText();
}

}  // namespace

long TType::Find(const std::string& upperName) const {
    for (std::size_t i = 0; i < data_.size(); ++i)
        if (data_[i].first == upperName) return long(i);
    return -1;
}

void TType::Append(const rt::Value& pairs) {
    if (!pairs.IsArray() || !pairs.Arr()) return;
    // Walk a copy: a pair value may be this very array.
    rt::Array items = *pairs.Arr();
    for (const rt::Value& pair : items)
        if (IsPair(pair)) SetNoIVar(pair[1].Text(), pair[2]);
}

void TType::SetData(const rt::Value& pairs) {
    std::vector<std::pair<std::string, rt::Value>> fresh;
    if (pairs.IsArray() && pairs.Arr())
        for (const rt::Value& pair : *pairs.Arr())
            if (IsPair(pair)) fresh.emplace_back(rt::Upper(pair[1].Text()), pair[2]);
    // The list is built aside and moved in, so data_ changes only after all of pairs has been
    // read.
    data_ = std::move(fresh);
}

rt::Value TType::GetData(std::string_view prefix) const {
    rt::Value out = rt::Value::NewArray();
    out.Arr()->reserve(data_.size());
    for (const auto& [name, value] : data_)
        out.Push(rt::Value::List({std::string(prefix) + name, value}));
    return out;
}

rt::Value TType::Get(std::string_view name) const {
    long i = Find(rt::Upper(name));
    return i < 0 ? rt::Value() : data_[std::size_t(i)].second;
}

rt::Value TType::GetNoIVar(std::string_view name) { return Get(name); }

void TType::SetNoIVar(std::string_view name, const rt::Value& value) {
    std::string upper = rt::Upper(name);
    long i = Find(upper);
    // A new name goes to the end, so pairs stay in the order their names were first set.
    if (i < 0) data_.emplace_back(std::move(upper), value);
    else data_[std::size_t(i)].second = value;
}

}  // namespace vido
