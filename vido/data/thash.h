#pragma once
// The in-memory table: the caller gives the structure ({name, type letter, length,
// decimals[, blank value]} per column) and the rows; it answers the same data-set protocol
// as the database data set, so the same grid shows it. Nothing reaches the database.
// Column names are compared upper-cased and reported as the structure spells them.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "relata/dataset.h"
#include "runtime/value.h"

namespace vido {

class THash : public relata::DataSet {
public:
    // Keeps aStruct itself and a copy of aData; Create builds the table.
    static std::shared_ptr<THash> New(const rt::Value& aStruct = rt::Value::NewArray(),
                                      const rt::Value& aData = rt::Value::NewArray());
    THash() = default;
    std::string ClassName() const override { return "THash"; }

    // NIL arguments: the structure and rows held so far. A second call rebuilds.
    THash& Create(const rt::Value& aStruct = {}, const rt::Value& aData = {});

    // xaField: column names, xaValue: values at the same positions. A value is taken only
    // when its kind letter is the column's type letter ("C" also fills "M" columns);
    // otherwise "Pogresna struktura podataka !" and nothing changes. False before Create.
    bool Append(const rt::Value& xaField, const rt::Value& xaValue = {}) override;
    // All or nothing, on the current row; refused on an empty table.
    bool Update(const rt::Value& xaField, const rt::Value& xaValue = {}) override;
    bool Delete() override;
    void ReFresh() override { SendEvent(relata::kOpReFresh); }
    rt::Value ReFreshCurrent() override {
        SendEvent(relata::kOpReFreshCurrent);
        return {};
    }
    bool Zap() override;

protected:
    std::string FoldName(std::string_view name) const override;
    std::string SeekTitle() const override { return {}; }

private:
    // Column number and whether the value's kind fits it; column 0: no such column.
    bool Accepts(long column, const rt::Value& value) const;
    bool Matches(const rt::Value& xaField, const rt::Value& xaValue,
                 std::vector<std::pair<long, rt::Value>>& cells) const;
};

}  // namespace vido
