#pragma once
// The program's general record: ordered name/value pairs read and written by name as if
// they were members (SysPos:Pos_Driver). Names are stored upper-cased; a lookup upper-cases
// the requested name and compares exactly, so blanks count.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "relata/pairsource.h"
#include "runtime/object.h"

namespace vido {

class TType : public rt::Object, public relata::PairSource {
public:
    static std::shared_ptr<TType> New() { return std::make_shared<TType>(); }
    std::string ClassName() const override { return "TType"; }

    // Empties the record.
    void Init() { data_.clear(); }
    // Each {name, value} of the array through SetNoIVar: known names keep their place.
    // NIL or a non-array counts as empty; entries that are not {text, value} are skipped.
    void Append(const rt::Value& pairs);
    // Replaces the whole list, duplicates kept as given.
    void SetData(const rt::Value& pairs);
    // A new array of new pairs {prefix + name, value}; values are shared (arrays, objects).
    rt::Value GetData(std::string_view prefix = "") const override;

    // First pair of the upper-cased name; NIL when absent (nothing is added).
    rt::Value GetNoIVar(std::string_view name) override;
    // First pair of the upper-cased name takes the value in its place, else a new pair at
    // the end. NIL is stored like any value.
    void SetNoIVar(std::string_view name, const rt::Value& value) override;
    rt::Value Get(std::string_view name) const;

    // Pairs in order, 0-based, names upper case.
    std::size_t Size() const { return data_.size(); }
    const std::string& NameAt(std::size_t i) const { return data_[i].first; }
    const rt::Value& ValueAt(std::size_t i) const { return data_[i].second; }

private:
    long Find(const std::string& upperName) const;
    std::vector<std::pair<std::string, rt::Value>> data_;
};

}  // namespace vido
