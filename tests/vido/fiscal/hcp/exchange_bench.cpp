// One HCP exchange over a pseudo-terminal with a 49-byte reply, the simulated device
// answering at once (counter "wire_ms": the time its bytes need at 115200 baud, 10 bits
// a byte); and a wait on a silent device, which must block in poll (counter "cpu_share":
// process CPU time over elapsed time while the driver waits).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/hcpsettings.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace {

constexpr int kPort = 9;

class Driver : public vido::TFpHcp {
public:
    using TFpHcp::cBuffer;
    using TFpHcp::Message;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Bench {
    vt::RegistryFile registry;
    vt::MessageRecorder boxes;
    vt::PtyHcpDevice sim;
    Driver fp;

    explicit Bench(int readWait) {
        platform::serial::SetComPortPath(kPort, sim.Path());
        SysApp = vido::TType::New();
        fp.Init({{}, {}, kPort, 115200, {}});
        fp.Create();
        fp.SetReadWait(readWait);
        fp.Open();
    }
    ~Bench() { fp.Close(); }
};

void BM_Exchange49ByteReply(benchmark::State& state) {
    Bench b(vido::hcp::kDefaultReadWait);
    b.sim.Device().On(0x02, [](std::string_view) { return vt::HcpAnswer{std::string(48, 'x')}; });
    for (auto _ : state) {
        if (!b.fp.Message("02") || b.fp.cBuffer.size() != 48)
            state.SkipWithError("exchange failed");
    }
    // Request 5, acceptance 1, reply 1 + 1 + 49 + 2, acknowledgement 1.
    state.counters["wire_ms"] = (5 + 1 + 53 + 1) * 10 * 1000.0 / 115200;
}
BENCHMARK(BM_Exchange49ByteReply)->Unit(benchmark::kMillisecond);

void BM_SilentWait(benchmark::State& state) {
    Bench b(50);  // 20 empty reads: one second
    b.sim.SetFaults({.silent = true});
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double c0 = CpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        b.fp.Message("02");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += CpuSeconds() - c0;
    }
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_SilentWait)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
