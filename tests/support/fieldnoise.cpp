/*
 * One process-wide engine, seeded once on first use and guarded by its mutex, feeds every draw;
 * the seed is printed to stderr so a run can be repeated with VIDO_SIM_SEED.
 */
#include "tests/support/fieldnoise.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

namespace vt {

namespace {

struct Source {
    std::mutex mu;
    std::uint64_t seed = 0;
    std::mt19937_64 engine;
    Source() {
        // An unset or empty variable falls back to the steady clock's tick count.
        const char* given = std::getenv("VIDO_SIM_SEED");
        seed = given && *given
                   ? std::strtoull(given, nullptr, 10)
                   : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        engine.seed(seed);
        std::fprintf(stderr, "unused reply fields: VIDO_SIM_SEED=%llu\n",
                     static_cast<unsigned long long>(seed));
    }
};

Source& TheSource() {
    // Built on first use only, so the seed is chosen and printed once per process.
    static Source source;
    return source;
}

}  // namespace

long long FieldNoise(long long below) {
    Source& s = TheSource();
    std::lock_guard lock(s.mu);
    // Uniform over 0 to below-1 inclusive; the default 100000 gives at most five digits.
    return std::uniform_int_distribution<long long>(0, below - 1)(s.engine);
}

std::string FieldNoiseText(long long below) { return std::to_string(FieldNoise(below)); }

std::string FieldsThenNoise(const std::string& first, int unread) {
    std::string out = first;
    // FieldsThenNoise("7", 2) gives "7,<n>,<n>" with a fresh draw for each field.
    for (int i = 0; i < unread; ++i) out += "," + FieldNoiseText();
    return out;
}

std::uint64_t FieldNoiseSeed() {
    Source& s = TheSource();
    std::lock_guard lock(s.mu);
    return s.seed;
}

}  // namespace vt
