#pragma once
// The program's SQL template: a statement text with named placeholders and an ordered list
// of named parameters, assigned by name like members. relata reads the filled statement
// (Result) wherever it takes SQL text.
//
// Placeholders: "#OID" -> "and oid=<n>" when the parameter OID is above 0, else nothing;
// "@NAME@"/"@NAME" -> the value's plain text (a text escaped by the quoting rules of the
// connection that runs it, so it stays inside the literal the template writes around it;
// an Sql-tagged text unchanged);
// "$NAME$"/"$NAME" -> the value as an SQL literal (ConvertData).
// Filling is one left-to-right pass: inserted values are never scanned again, and at each
// mark the longest parameter name that follows it wins.

#include <memory>
#include <string>
#include <string_view>

#include "relata/sqlsource.h"

namespace vido {

class TQuery : public relata::SqlSource {
public:
    TQuery() { Init(); }
    static std::shared_ptr<TQuery> New() { return std::make_shared<TQuery>(); }
    std::string ClassName() const override { return "TQuery"; }

    bool Trimmed = false;  // texts lose outer blanks before they are quoted
    bool ToSql = true;     // texts and dates as quoted literals; false gives them plain
    std::string Query;     // the template

    void Init();
    // Each {name, value} through SetNoIVar. NIL counts as empty; malformed entries skipped.
    void Append(const rt::Value& pairs);
    // Replaces the list with {"OID", 0} followed by the given pairs, duplicates kept.
    void SetData(const rt::Value& pairs);
    // The parameter list itself (an array of {NAME, value} arrays, shared, not copied):
    // changing it changes the parameters.
    rt::Value GetData() const { return data_; }
    // The literal of one value ("$" placeholders).
    std::string ConvertData(const rt::Value& value) const;
    // The filled statement, computed anew on every call; "@" texts are escaped for the
    // default connection, or for the one SqlTextFor is filling for.
    std::string Result() const;

    // "RESULT" in any case reads the filled statement; other names the first parameter of
    // that upper-cased name, NIL when there is none.
    rt::Value GetNoIVar(std::string_view name) override;
    // The first parameter of that name takes the value in place, else a new one at the end.
    void SetNoIVar(std::string_view name, const rt::Value& value) override;

    // relata::SqlSource
    std::string SqlText() override { return Result(); }
    std::string SqlTextFor(const relata::TRelata* conn) override;
    void SetOid(long long oid) override { SetNoIVar("OID", rt::Value(oid)); }
    long long GetOid() const override;

private:
    rt::Value* FindPair(const std::string& upperName) const;
    rt::Value data_;
    const relata::TRelata* runOn_ = nullptr;  // while SqlTextFor fills for that connection
};

}  // namespace vido
