// How soon the driver takes the device program's answer once its file is complete, with
// the driver's own half-second look interval and the answer arriving at every phase of it
// (counter "max_ms": the slowest of the run).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include "tests/support/comtradedevice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace {

class Driver : public vido::TFpComTrade {
public:
    using TFpComTrade::ReqAnswer;
    using TFpComTrade::ReqSend;
};

void BM_AnswerTakenAfterItAppears(benchmark::State& state) {
    vt::RegistryFile registry;
    qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    QTemporaryDir work;
    vt::MessageRecorder boxes;
    vt::ComTradeDevice sim;
    SysApp = vido::TType::New();
    SysApp->SetNoIVar("Path", work.path().toStdString());
    Driver fp;
    fp.Init({sim.Folder(), {}, 1, 9600, {}});
    fp.Create();
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        sim.On("4", {20 + (i++ * 97) % 500, false, "0"});  // every phase of the look interval
        fp.ReqSend("CMD", "4");
        if (!fp.ReqAnswer()) state.SkipWithError("no answer");
        const auto taken = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(taken - sim.AnsweredAt()).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["max_ms"] = worst * 1000;
    qunsetenv("VIDO_SETTINGS");
}
BENCHMARK(BM_AnswerTakenAfterItAppears)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
