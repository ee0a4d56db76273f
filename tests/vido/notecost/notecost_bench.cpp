// End -> stored for a sale of 3 and of 50 lines through the real sale window, on the framed
// family (a Galeb on its pseudo-terminal simulator) and on the XML service (its simulator on
// 127.0.0.1), each device answering at once. Counters per receipt: trips (every round trip of
// the program's connection), note_trips (those that read or write the note) and racun_trips
// (the note's within the driver's receipt).
#include <QApplication>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "tests/vido/notecost/notecost.h"
#include "vido/shell/appsys.h"

namespace {

// A database of its own for one benchmark, reached through the program's connection.
class BenchDb {
public:
    BenchDb() : name_("vb_notecost_" + std::to_string(::getpid()) + "_" + std::to_string(++n_)) {
        vt::RunSql("postgres", "drop database if exists " + name_);
        if (!vt::RunSql("postgres", "create database " + name_ + " template " + vt::TemplateDb()))
            return;
        vido::APPSYS();
        vido::DBESYS();
        oPg = relata::TRelata::New();
        if (!oPg->Connect(vt::ConnInfo(name_))) return;
        const std::string year = SysApp->Get("Godina").Text();
        relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
        relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
        relata::PGTYPES(oPg);
        for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
            relata::PGSCHEMAADD(oPg, schema);
        ready_ = vt::PrepareRegister();
    }
    ~BenchDb() {
        if (oPg) oPg->DisConnect();
        oPg.reset();
        vt::RunSql("postgres", "drop database if exists " + name_ + " with (force)");
    }
    bool Ready() const { return ready_; }

private:
    static inline int n_ = 0;
    std::string name_;
    bool ready_ = false;
};

template <class Device>
void BM_EndToStored(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    const int lines = int(state.range(0));
    vt::MessageRecorder boxes;
    BenchDb db;
    Device device;
    if (!db.Ready() || !device.Start()) {
        state.SkipWithError("no test cluster or simulator (run with the cluster's environment)");
        return;
    }
    vido::TMain w;
    w.Fp = &device.Driver();
    w.Create();
    // The first sale programs the device's articles: not measured.
    vt::RingUp(w, lines);
    if (!vt::End(w, device).stored) state.SkipWithError("the first sale was not stored");
    vt::EndCost total;
    for (auto _ : state) {
        state.PauseTiming();
        vt::RingUp(w, lines);
        state.ResumeTiming();
        const vt::EndCost cost = vt::End(w, device);
        if (!cost.stored) state.SkipWithError("the receipt was not stored");
        total.trips += cost.trips;
        total.noteTrips += cost.noteTrips;
        total.racunTrips += cost.racunTrips;
    }
    w.Destroy();
    const double n = double(state.iterations());
    state.counters["trips"] = total.trips / n;
    state.counters["note_trips"] = total.noteTrips / n;
    state.counters["racun_trips"] = total.racunTrips / n;
    if (!boxes.Messages().empty()) state.SkipWithError(boxes.Messages()[0].text.c_str());
}
BENCHMARK_TEMPLATE(BM_EndToStored, vt::FramedCostDevice)
    ->Arg(3)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);
BENCHMARK_TEMPLATE(BM_EndToStored, vt::XmlCostDevice)
    ->Arg(3)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace
