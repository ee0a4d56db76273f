#pragma once
// The clock the drivers measure their reply waits by: the steady clock, unless a test put a
// faster one in its place so that a wait of minutes ends in milliseconds.

#include <functional>

namespace vido {

class FpClock {
public:
    // Milliseconds since some fixed start; only differences count.
    static long long NowMs();
    // now replaces the steady clock; nullptr puts it back.
    static void Set(std::function<long long()> now);
};

}  // namespace vido
