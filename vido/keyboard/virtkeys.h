#pragma once
// The on-screen keyboard's keys as data: member name, cap, place and what the key does.
// Character keys carry their code in code page 852, as the keyboard has always sent them
// (š 231, đ 208, ž 167, č 159, ć 134); VirtKeyCode turns such a code into the program's.

#include <vector>

namespace vido {

struct VirtKey {
    enum Kind {
        Post,    // posts `code`
        Toggle,  // a modifier: flips its lamp, posts nothing
        Idle,    // does nothing
    };
    const char* member;
    const char* cap;  // UTF-8
    int x, y;         // lower-left corner in the drawing area, y upwards
    int width;        // every key is kHeight high
    Kind kind;
    int code = 0;

    static constexpr int kHeight = 40;
};

// The 81 keys in the order they are made.
const std::vector<VirtKey>& VirtKeyTable();

// A code of the table as the program's key code: a code-page-852 character code becomes
// its character's code point; control, function and navigation codes stay as they are.
int VirtKeyCode(int code);

}  // namespace vido
