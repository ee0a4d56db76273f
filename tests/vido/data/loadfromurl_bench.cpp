// A 20 MB body from the local test server: time per download and the peak memory the
// download adds, as a multiple of the body.
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/support/httptestserver.h"
#include "vido/data/loadfromurl.h"

namespace {

constexpr std::size_t kBody = 20u * 1024 * 1024;

// A field of /proc/self/status in kB.
long StatusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

void BM_LoadFromUrl20MB(benchmark::State& state) {
    vt::HttpTestServer server([](const vt::HttpRequest&) {
        vt::HttpResponse r;
        r.generated = kBody;
        return r;
    });
    const std::string url = server.Url("/update.bin");
    const bool withProgress = state.range(0) != 0;
    rt::Value progress;
    if (withProgress)
        progress = rt::Block([](std::span<const rt::Value>) -> rt::Value { return true; });
    double worstPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        long base = StatusKb("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS starts again from here
        state.ResumeTiming();
        rt::Value body = vido::LOADFROMURL(url, {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {},
                                           nullptr, progress);
        state.PauseTiming();
        if (body.Text().size() != kBody) state.SkipWithError("short body");
        worstPeak = std::max(worstPeak, double(StatusKb("VmHWM") - base) * 1024.0);
        body = rt::Value();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBody));
    state.counters["peak_added_MB"] = worstPeak / (1024.0 * 1024.0);
    state.counters["peak_x_body"] = worstPeak / double(kBody);
}
BENCHMARK(BM_LoadFromUrl20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
