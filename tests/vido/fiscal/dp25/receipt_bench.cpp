// A 50-line DP 25 receipt over a pseudo-terminal, the simulated printer answering at once,
// with the paper check before the opening, each line and the payment: the time it takes
// against the time its bytes need at 19200 baud (10 bits per byte). Counter "wire_ratio".
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptydp25device.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/dp25/tfpdp25.h"

namespace {

class Receipt : public vido::TFpDp25 {
public:
    // What the receipt sends for its lines: paper checks, open, lines, amount, pay and close.
    bool Run(int lines) {
        AwaitPaper();
        if (!TrsHdr()) return false;
        for (int i = 0; i < lines; ++i) {
            AwaitPaper();
            TrsLine(1 + i % 5, i % 3 == 0 ? 2.5 : 1);
        }
        auto due = TrsInfo().second;
        AwaitPaper();
        return TrsEnd(due);
    }
};

void BM_Dp25FiftyLineReceipt(benchmark::State& state) {
    vt::RegistryFile registry;
    qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    vt::MessageRecorder boxes;
    vt::PtyDp25Device sim;
    for (int plu = 1; plu <= 5; ++plu)
        sim.Model().SetArticle(plu, {"Artikal", "\xC0", rt::Money::FromPara(12345), "", 0});
    platform::serial::SetComPortPath(11, sim.Path());
    SysApp = vido::TType::New();
    Receipt fp;
    fp.Init({{}, {}, 11, 19200, {}});
    fp.Create();
    if (!fp.Open()) {
        state.SkipWithError("port");
        return;
    }
    double elapsed = 0;
    long long bytes = 0;
    for (auto _ : state) {
        long long before = sim.LineBytes();
        auto start = std::chrono::steady_clock::now();
        if (!fp.Run(50)) state.SkipWithError("receipt not completed");
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += sim.LineBytes() - before;
    }
    fp.Close();
    const double wire = double(bytes) * 10.0 / 19200.0;
    state.counters["line_bytes"] = double(bytes) / double(state.iterations());
    state.counters["wire_s"] = wire / double(state.iterations());
    state.counters["wire_ratio"] = wire > 0 ? elapsed / wire : 0;
    if (!boxes.Messages().empty()) state.SkipWithError(boxes.Messages()[0].text.c_str());
    qunsetenv("VIDO_SETTINGS");
}
BENCHMARK(BM_Dp25FiftyLineReceipt)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
