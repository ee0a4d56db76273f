#pragma once
// A fiscal receipt per benchmark iteration against the time its bytes need on a serial line
// (10 bits per byte). Counters: line_bytes and wire_s per receipt, wire_ratio = elapsed /
// wire time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vt {

inline void AgainstTheWire(benchmark::State& state, int baud,
                           const std::function<long long()>& lineBytes,
                           const std::function<bool()>& receipt) {
    double elapsed = 0;
    long long bytes = 0;
    for (auto _ : state) {
        const long long before = lineBytes();
        const auto start = std::chrono::steady_clock::now();
        if (!receipt()) state.SkipWithError("receipt not completed");
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += lineBytes() - before;
    }
    const double wire = double(bytes) * 10.0 / baud;
    state.counters["line_bytes"] = double(bytes) / double(state.iterations());
    state.counters["wire_s"] = wire / double(state.iterations());
    state.counters["wire_ratio"] = wire > 0 ? elapsed / wire : 0;
}

// The driver opened at 19200 baud on the simulator's pseudo-terminal, with settings and
// boxes of the benchmark's own; any box fails the run.
template <class Driver, class Sim>
void ReceiptAgainstTheWire(benchmark::State& state, Sim& sim, Driver& fp,
                           const std::function<bool()>& receipt) {
    RegistryFile registry;
    MessageRecorder boxes;
    constexpr int kPort = 7;
    platform::serial::SetComPortPath(kPort, sim.Path());
    SysApp = vido::TType::New();
    fp.Init({{}, {}, kPort, 19200, {}});
    fp.Create();
    if (!fp.Open()) {
        state.SkipWithError("port");
        return;
    }
    AgainstTheWire(
        state, 19200, [&sim] { return sim.LineBytes(); }, receipt);
    fp.Close();
    if (!boxes.Messages().empty()) state.SkipWithError(boxes.Messages()[0].text.c_str());
}

}  // namespace vt
