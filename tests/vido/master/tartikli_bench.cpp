// The article list's blank search over 50,000 articles with 60,000 barcodes (each article
// one active barcode, 10,000 of them a second, inactive one): the list statement, the data
// set and the first painted screen. Needs the test cluster (scripts/dev-cluster).
#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/date.h"
#include "tests/support/dbtest.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/master/tartikli.h"
#include "vido/shell/appsys.h"

namespace {

// The database every run creates, fills and drops again. The drop with force at the start clears
// one left by a run that stopped early.
const char* const kDb = "vido_bench_artikli";

// Builds the database from the test template and fills it: 50,000 articles with codes padded to
// six digits, one active barcode each, and 10,000 inactive barcodes on every fifth article (i * 5
// for i up to 10,000 reaches 050000). It returns false if creating or filling fails, and main then
// exits with 1. The closing analyze gives the planner statistics for the new rows.
bool MakeDatabase() {
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    if (!vt::RunSql("postgres",
                    std::string("create database ") + kDb + " template " + vt::TemplateDb()))
        return false;
    return vt::RunSql(
        kDb,
        "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) "
        "select lpad(i::text, 6, '0'), lpad(i::text, 6, '0'), 'Artikal ' || md5(i::text), "
        "1 + i % 4, i % 1000 + 0.99 from generate_series(1, 50000) i;"
        "insert into artikli_barkod (barkod, sifra, status) "
        "select (8600000000000 + i)::text, lpad(i::text, 6, '0'), true "
        "from generate_series(1, 50000) i;"
        "insert into artikli_barkod (barkod, sifra, status) "
        "select (8700000000000 + i)::text, lpad((i * 5)::text, 6, '0'), false "
        "from generate_series(1, 10000) i;"
        "analyze;");
}

void Connect() {
    vido::APPSYS();
    vido::DBESYS();
    oPg->Connect(vt::ConnInfo(kDb));
    // The search path names the schema made of "posl" followed by the current year, so the
    // statements find their tables there.
    const std::string year = "posl" + std::to_string(rt::Date::Today().Year());
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije, " + year + ";");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);
}

// Only Search and a forced repaint of the grid are timed. Creating, showing and settling the
// dialog, reading the row count and deleting the dialog all run with timing paused. repaint paints
// at once, so the first screen counts in the time. An inactive barcode must not add a row, so a
// correct list has exactly 50,000 rows; any other count stops the benchmark with an error.
void BM_ArtikliBlankSearch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* dlg = new vido::TArtikli();
        dlg->Create();
        dlg->show();
        QApplication::processEvents();
        state.ResumeTiming();
        dlg->Search();
        dlg->Brw->viewport()->repaint();
        state.PauseTiming();
        const long rows = dlg->Ds->RowCount();
        delete dlg;
        state.ResumeTiming();
        if (rows != 50000) {
            std::fprintf(stderr, "%ld rows listed\n", rows);
            state.SkipWithError("not every article listed");
            break;
        }
    }
}
// Five fixed iterations, reported in milliseconds.
BENCHMARK(BM_ArtikliBlankSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Uses the offscreen platform unless one is set, so the benchmark runs without a display. The
// database is built and connected before the benchmark flags are read; afterwards the connection
// is closed and released before the database is dropped.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!MakeDatabase()) return 1;
    Connect();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    oPg->DisConnect();
    oPg.reset();
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    return 0;
}
