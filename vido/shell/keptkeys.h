#pragma once
// Keys typed while the program waits on its device: what becomes of each once no wait runs,
// and the line that tells the cashier of those dropped. Decisions only; the wait gathers the
// facts (devicewait.cpp).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gui/keys.h"

namespace vido {

// What the oldest kept key meets once no wait runs.
struct KeptKeyFacts {
    bool windowGone = false;    // the window it belongs to went (or none had the focus)
    bool modalChanged = false;  // another modal window is active than when it was typed
    // Its window holds one sale at a time (the sale window): the sale it was typed for, the
    // one on screen now, and whether a closing runs (the next sale not yet known).
    bool forSale = false;
    long long typedFor = 0;
    long long onScreen = 0;
    bool closing = false;
};

enum class KeptKeyFate {
    Deliver,  // to its window now
    Hold,     // later: its sale's closing still runs
    Drop,     // never: its window went, or the sale or what was on screen changed
};

KeptKeyFate FateOf(const KeptKeyFacts& facts);

// The keys as the cashier typed them: characters run together, other keys by their name,
// a blank between ("124 Enter End 1000"); longer than maxChars characters, cut with "...".
std::string TypedText(const std::vector<platform::KeyCode>& keys, std::size_t maxChars);

// The sale window's status line for keys dropped (typed: TypedText).
std::string DroppedKeysLine(const std::string& typed);

}  // namespace vido
