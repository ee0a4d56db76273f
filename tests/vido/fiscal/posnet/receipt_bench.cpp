// A 50-line fiscal receipt on the PosNet protocol over a pseudo-terminal, the simulated
// device answering at once: the time it takes against the time its bytes need on a serial
// line at 19200 baud (10 bits per byte), the status query included. Counter "wire_ratio":
// elapsed / wire time.
#include <benchmark/benchmark.h>

#include "tests/support/posnetmodel.h"
#include "tests/support/ptyposnetdevice.h"
#include "tests/vido/fiscal/wire_bench.h"
#include "vido/fiscal/posnet/tfpposnet.h"

namespace {

class Receipt : public vido::TFpPosNet {
public:
    // What the receipt flow sends to the device: header, open, lines, subtotal, payment and
    // the state that tells it closed.
    bool Run(int lines) {
        std::vector<std::pair<std::string, std::string>> header = {{"Petar Petrovic", "normal"},
                                                                   {"001.255.000123", "normal"}};
        SetAdv(header);
        if (!TrsHdr().Accepted()) return false;
        for (int i = 0; i < lines; ++i)
            TrsLine("Artikal " + std::to_string(i % 5), rt::Money::FromPara(12345),
                    i % 3 == 0 ? 2.5 : 1, 2, "KOM");
        const auto sub = TrsSub();
        if (!sub.HasNumber(1)) return false;
        TrsEnd(rt::Money::FromPara(std::llround(sub.Number(1))), {}, {});
        return !RacunInfo().first;
    }
};

void BM_FiftyLineReceipt(benchmark::State& state) {
    vt::PtyPosNetDevice sim;
    vt::PosNetModel model(sim.Device());
    Receipt fp;
    vt::ReceiptAgainstTheWire(state, sim, fp, [&fp] { return fp.Run(50); });
}
BENCHMARK(BM_FiftyLineReceipt)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
