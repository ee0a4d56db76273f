#pragma once
// What a decision on a note is looked at by: its kind, the beginning it stored and the
// beginnings it offered the cashier.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "vido/sale/beginnings.h"

namespace vt {

inline void ExpectVerdict(const vido::NoteVerdict& v, vido::NoteVerdict::Kind kind,
                          std::size_t printed, const std::vector<std::size_t>& choices) {
    EXPECT_EQ(v.kind, kind);
    if (kind == vido::NoteVerdict::Kind::Printed) {
        EXPECT_EQ(v.printed.lines, printed);
    }
    std::vector<std::size_t> offered;
    for (const vido::NotePrinted& b : v.choices) offered.push_back(b.lines);
    EXPECT_EQ(offered, choices);
}

}  // namespace vt
