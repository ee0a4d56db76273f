#pragma once
// A record that hands out its name/value pairs ({{name, value}, ...}); the program's TType
// gives its rows to TPgTable's Append and Update through it.

#include <string_view>

#include "runtime/value.h"

namespace relata {

class PairSource {
public:
    virtual ~PairSource();
    virtual rt::Value GetData(std::string_view prefix = "") const = 0;
};

}  // namespace relata
