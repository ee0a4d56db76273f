/*
 * Supplies Object's default handlers for undeclared members and the linear, case-insensitive
 * lookups of Members. Find is the one search behind Get, Set and Remove, and it compares names
 * with EqualsNoCase. Folded decides only the spelling that is stored when a name is first added.
 */
#include "runtime/object.h"

#include "runtime/text.h"

namespace rt {

// An object with no undeclared members reads every such name as NIL and ignores writes to it.
Value Object::GetNoIVar(std::string_view) { return Value(); }
void Object::SetNoIVar(std::string_view, const Value&) {}

std::string Members::Folded(std::string_view name) const {
    switch (fold_) {
        case Fold::Upper: return Upper(name);
        case Fold::Lower: return Lower(name);
        default: return std::string(name);
    }
}

long Members::Find(std::string_view name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (EqualsNoCase(items_[i].first, name)) return long(i);
    return -1;
}

Value Members::Get(std::string_view name) const {
    long i = Find(name);
    return i < 0 ? Value() : items_[std::size_t(i)].second;
}

void Members::Set(std::string_view name, Value value) {
    long i = Find(name);
    // A new name is stored folded, while an existing name keeps its first spelling and only its
    // value changes.
    if (i < 0) items_.emplace_back(Folded(name), std::move(value));
    else items_[std::size_t(i)].second = std::move(value);
}

void Members::Append(std::string_view name, Value value) {
    // No Find is done here, so a duplicate name can be stored, and Find, Get, Set and Remove then
    // act only on the first of them.
    items_.emplace_back(Folded(name), std::move(value));
}

bool Members::Remove(std::string_view name) {
    long i = Find(name);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    return true;
}

}  // namespace rt
