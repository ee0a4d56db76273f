#pragma once
// Base of every object a value can hold. Members a class does not declare are read and
// written by name through GetNoIVar/SetNoIVar (a pair of a record, a parameter of a
// template, a column of the current row).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace rt {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual std::string ClassName() const = 0;
    virtual Value GetNoIVar(std::string_view name);
    virtual void SetNoIVar(std::string_view name, const Value& value);
};

// Ordered name/value pairs; names compare without regard to letter case (Serbian-aware)
// and keep the case they were first stored with unless a fold is given.
class Members {
public:
    enum class Fold { Keep, Upper, Lower };
    explicit Members(Fold fold = Fold::Keep) : fold_(fold) {}

    // 0-based index of a name, -1 when absent.
    long Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) >= 0; }
    Value Get(std::string_view name) const;           // NIL when absent
    void Set(std::string_view name, Value value);     // replaces or appends
    void Append(std::string_view name, Value value);  // appends even if the name exists
    bool Remove(std::string_view name);
    void Clear() { items_.clear(); }

    std::size_t Size() const { return items_.size(); }
    const std::string& NameAt(std::size_t i) const { return items_[i].first; }
    const Value& ValueAt(std::size_t i) const { return items_[i].second; }
    Value& ValueAt(std::size_t i) { return items_[i].second; }

private:
    std::string Folded(std::string_view name) const;
    Fold fold_;
    std::vector<std::pair<std::string, Value>> items_;
};

}  // namespace rt
