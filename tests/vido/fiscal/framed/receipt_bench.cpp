// A 50-line fiscal receipt on the framed protocol over a pseudo-terminal, the simulated
// device answering at once: the time it takes against the time its bytes need on a serial
// line at 19200 baud (10 bits per byte). Counter "wire_ratio": elapsed / wire time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/gpgaleb/tgpgaleb.h"

namespace {

template <class Driver>
class Receipt : public Driver {
public:
    using Driver::PayAndClose;
    using Driver::ReadTrs;
    using Driver::TrsHdr;
    using Driver::TrsLine;

    // What the receipt flow sends to the device for its lines: open, lines, amount, pay.
    bool Run(int lines) {
        if (!TrsHdr()) return false;
        for (int i = 0; i < lines; ++i) TrsLine(1 + i % 5, i % 3 == 0 ? 2.5 : 1);
        auto state = ReadTrs();
        PayAndClose(state.due, {}, {});
        return !ReadTrs().open;
    }
};

template <class Driver, vt::FramedFiscalDevice::Profile (*profile)()>
void BM_FiftyLineReceipt(benchmark::State& state) {
    vt::RegistryFile registry;
    vt::MessageRecorder boxes;
    vt::PtyFramedDevice sim;
    sim.Device().SetProfile(profile());
    for (int plu = 1; plu <= 5; ++plu)
        sim.Device().AddArticle(plu, "\xC0", rt::Money::FromPara(12345), "Artikal");
    platform::serial::SetComPortPath(7, sim.Path());
    SysApp = vido::TType::New();
    Receipt<Driver> fp;
    fp.Init({{}, {}, 7, 19200, {}});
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
}
BENCHMARK(BM_FiftyLineReceipt<vido::TFpGaleb, vt::FramedFiscalDevice::GalebProfile>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_FiftyLineReceipt<vido::TGpGaleb, vt::FramedFiscalDevice::GpGalebProfile>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
