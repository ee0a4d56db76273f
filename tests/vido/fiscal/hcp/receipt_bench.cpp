// A 50-line fiscal receipt on TFpHcp over a pseudo-terminal at 115200 baud, the simulated
// printer answering at once: the device side of the receipt (header, drawer, the lines, the
// amount, the payment and the state that says it closed). Counter "closed": receipts the
// printer closed per run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/hcpprinter.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace {

constexpr int kPort = 10;

class Receipt : public vido::TFpHcp {
public:
    bool Run(int lines) {
        std::vector<vido::hcp::HeaderLine> header = {{"Petar Petrovic", "normal"},
                                                     {"001.255.000001", "normal"}};
        SetAdv(header);
        TrsHdr();
        for (int i = 0; i < lines; ++i) TrsLine(1 + i % 5, i % 3 == 0 ? 2.5 : 1);
        auto [open, due] = TrsInfo();
        TrsEnd(due, {}, {});
        return open && !TrsInfo().first;
    }
};

void BM_FiftyLineReceipt(benchmark::State& state) {
    vt::RegistryFile registry;
    vt::MessageRecorder boxes;
    vt::PtyHcpDevice sim;
    vt::HcpPrinter printer(sim.Device());
    for (int plu = 1; plu <= 5; ++plu) printer.AddArticle(plu, {"Artikal", 2, 12345});
    platform::serial::SetComPortPath(kPort, sim.Path());
    SysApp = vido::TType::New();
    Receipt fp;
    fp.Init({{}, {}, kPort, 115200, {}});
    fp.Create();
    if (!fp.Open()) {
        state.SkipWithError("port");
        return;
    }
    for (auto _ : state)
        if (!fp.Run(50)) state.SkipWithError("receipt not completed");
    fp.Close();
    state.counters["closed"] = double(printer.ReceiptsClosed()) / double(state.iterations());
    if (!boxes.Messages().empty()) state.SkipWithError(boxes.Messages()[0].text.c_str());
}
BENCHMARK(BM_FiftyLineReceipt)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
