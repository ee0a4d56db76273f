#pragma once
// A statement over a year schema ("posl" + year). The year becomes part of a schema name,
// so a year that is not four digits names no schema at all: the statement is then replaced
// by one with the same columns and no rows.

#include <memory>
#include <string>

#include "vido/data/tquery.h"

namespace vido {

class YearQuery : public TQuery {
public:
    // `noRows`: the statement read while the year parameter GODINA is not four digits.
    explicit YearQuery(std::string noRows) : noRows_(std::move(noRows)) {}
    static std::shared_ptr<YearQuery> New(std::string noRows) {
        return std::make_shared<YearQuery>(std::move(noRows));
    }
    std::string SqlText() override;

    // Four ASCII digits, blanks around them ignored.
    static bool IsYear(const std::string& text);

private:
    std::string noRows_;
};

}  // namespace vido
