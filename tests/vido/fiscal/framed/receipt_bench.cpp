// A 50-line fiscal receipt on the framed protocol over a pseudo-terminal, the simulated
// device answering at once: the time it takes against the time its bytes need on a serial
// line at 19200 baud (10 bits per byte). Counter "wire_ratio": elapsed / wire time.
#include <benchmark/benchmark.h>

#include "tests/support/ptyframeddevice.h"
#include "tests/vido/fiscal/wire_bench.h"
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
    vt::PtyFramedDevice sim;
    sim.Device().SetProfile(profile());
    for (int plu = 1; plu <= 5; ++plu)
        sim.Device().AddArticle(plu, "\xC0", rt::Money::FromPara(12345), "Artikal");
    Receipt<Driver> fp;
    vt::ReceiptAgainstTheWire(state, sim, fp, [&fp] { return fp.Run(50); });
}
BENCHMARK(BM_FiftyLineReceipt<vido::TFpGaleb, vt::FramedFiscalDevice::GalebProfile>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_FiftyLineReceipt<vido::TGpGaleb, vt::FramedFiscalDevice::GpGalebProfile>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
