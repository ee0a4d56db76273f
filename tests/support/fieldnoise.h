#pragma once
// What a simulated device answers in a reply field the device's text leaves unused: a number
// that means nothing, drawn per run, so that no driver can pass on a meaning of its own for
// it. The run's seed comes from VIDO_SIM_SEED when set, otherwise from the clock, and is
// printed once so that a failing run can be replayed.

#include <cstdint>
#include <string>

namespace vt {

// A number from 0 up to below.
long long FieldNoise(long long below = 100000);
// The same as decimal text.
std::string FieldNoiseText(long long below = 100000);
// A reply of comma-separated fields: the first as given, then that many unread ones.
std::string FieldsThenNoise(const std::string& first, int unread);
// The seed of this run.
std::uint64_t FieldNoiseSeed();

}  // namespace vt
