#pragma once
// The keys of the sale window: each row maps one key code to an operation of the window.
// Clear empties the article search field before the operation; refocus puts the input
// focus back into it afterwards. Keys of no row go through the character rule: a
// character of the search set typed elsewhere in the window goes into the search field.

#include <functional>
#include <vector>

namespace vido {

class TSaleWindow;

struct HotKey {
    int code;
    bool clear;
    std::function<void(TSaleWindow&)> run;
    bool refocus;
};

// In the order of testing; the first row whose code equals the key's acts.
const std::vector<HotKey>& HotKeyTable();
// A character typed matches only a character row ("+", "-"), any other key only the rest.
const HotKey* FindHotKey(int code, bool isChar);

// The blank, "@", "*", ".", the digits, A to Z, a to z and ŠĐŽČĆšđžčć.
bool IsSearchChar(int code);

}  // namespace vido
