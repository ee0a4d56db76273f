#pragma once
// What a simulator's line side sends back: bytes, each piece after its wait.

#include <string>

namespace vt {

struct LineOutput {
    int waitMs;
    std::string bytes;
};

}  // namespace vt
