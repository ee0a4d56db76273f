#pragma once
// The column types whose values the library converts, in one table: the type name a
// result carries for a column (the name of the base type's array type, "_int4" for int4),
// how the result reads its values, and the class a data set gives the column. The type
// query asks the server for exactly these names; a column of any other type has no name.

#include <span>
#include <string>
#include <string_view>

namespace relata {

enum class TypeGroup : unsigned char { Number, Date, Logical, Text, Timestamp };

struct TypeEntry {
    std::string_view name;
    TypeGroup group;       // how TResult and PGGET read it
    std::string_view cls;  // the data set's column class: "N", "C", "M", "D" or "L"
};

std::span<const TypeEntry> TypeTable();
// The entry of a type name; null for the empty name and any name outside the table.
const TypeEntry* FindType(std::string_view typeName);
// The names quoted and separated by commas, for the type query's "in (...)".
std::string TypeNameList();

}  // namespace relata
