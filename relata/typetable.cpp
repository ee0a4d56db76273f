#include "relata/typetable.h"

namespace relata {

namespace {

// time reads as text and is a "C" column; timestamp keeps its own reading but is a "C"
// column too; text is the data set's memo.
constexpr TypeEntry kTypes[] = {
    {"_numeric", TypeGroup::Number, "N"},      {"_int2", TypeGroup::Number, "N"},
    {"_int4", TypeGroup::Number, "N"},         {"_int8", TypeGroup::Number, "N"},
    {"_float4", TypeGroup::Number, "N"},       {"_float8", TypeGroup::Number, "N"},
    {"_oid", TypeGroup::Number, "N"},          {"_date", TypeGroup::Date, "D"},
    {"_bool", TypeGroup::Logical, "L"},        {"_bpchar", TypeGroup::Text, "C"},
    {"_char", TypeGroup::Text, "C"},           {"_text", TypeGroup::Text, "M"},
    {"_name", TypeGroup::Text, "C"},           {"_time", TypeGroup::Text, "C"},
    {"_timestamp", TypeGroup::Timestamp, "C"},
};

}  // namespace

std::span<const TypeEntry> TypeTable() { return kTypes; }

const TypeEntry* FindType(std::string_view typeName) {
    for (const TypeEntry& t : kTypes)
        if (t.name == typeName) return &t;
    return nullptr;
}

std::string TypeNameList() {
    std::string out;
    for (const TypeEntry& t : kTypes) {
        if (!out.empty()) out += ',';
        out += "'" + std::string(t.name) + "'";
    }
    return out;
}

}  // namespace relata
