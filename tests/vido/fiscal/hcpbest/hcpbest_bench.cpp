// A short and a 64 KB reply from the simulated service on 127.0.0.1, read whole through one
// message.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

#include "tests/support/hcpbestservice.h"
#include "tests/support/messagerecorder.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace {

class Best : public vido::TFpHcpBest {
public:
    using TFpHcpBest::cBuffer;
    using TFpHcpBest::Message;
};

// One message whose reply is about size bytes long.
void BM_Reply(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0));
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vt::MessageRecorder boxes;
    vt::HcpBestService sim;
    std::string rows;
    while (rows.size() + 200 < size)
        rows += "<ART PLU=\"12345\" NAZIV=\"ARTIKAL ZA PROBU BROJ JEDAN\" CENA=\"123.45\"/>\r\n";
    vt::HcpBestFaults faults;
    faults.rawReply = vt::HcpBestService::Reply("0", {rows});
    sim.SetFaults(faults);
    Best fp;
    fp.Init({{}, vt::HcpBestService::kHost, sim.Port(), {}, {}});
    fp.Create();
    const std::string query = vido::hcpbest::StateQuery();
    for (auto _ : state) {
        if (!fp.Message(query) || fp.cBuffer.size() + 250 < size)
            state.SkipWithError("reply not read whole");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(faults.rawReply.size()));
}
BENCHMARK(BM_Reply)->Arg(200)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reply within the byte cap made of 1.25 million empty elements, as a hostile service
// could send: parsed on its own, and read through one message.
std::string EmptyElements() {
    std::string text = "<?xml version=\"1.0\"?><ODGOVOR>";
    while (text.size() < 5'000'000) text += "<b/>";
    return text + "</ODGOVOR>";
}

void BM_ParseEmptyElements(benchmark::State& state) {
    const std::string text = EmptyElements();
    for (auto _ : state) benchmark::DoNotOptimize(vido::hcpbest::ParseReply(text));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ParseEmptyElements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MessageOfEmptyElements(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vt::MessageRecorder boxes;
    vt::HcpBestService sim;
    vt::HcpBestFaults faults;
    faults.rawReply = EmptyElements();
    sim.SetFaults(faults);
    Best fp;
    fp.Init({{}, vt::HcpBestService::kHost, sim.Port(), {}, {}});
    fp.Create();
    const std::string query = vido::hcpbest::StateQuery();
    for (auto _ : state) benchmark::DoNotOptimize(fp.Message(query));
}
BENCHMARK(BM_MessageOfEmptyElements)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
