// The search-result list over a 5,000-row result: from the PSELECT call until the list has
// been shown and painted (then closed at once), on the test cluster's postgres database.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "platform/registry/registry.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/controls/pselect.h"
#include "vido/shell/appsys.h"

namespace {

void BM_PickerOpen5000(benchmark::State& state) {
    auto conn = relata::TRelata::New();
    // Without the test cluster's connection settings the benchmark is skipped, not failed.
    if (!conn->Connect(vt::ConnInfo("postgres"))) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    conn->Exec("set datestyle to sql, dmy;");
    relata::PGTYPES(conn);
    QTemporaryDir dir;
    // The picker reads and writes its size in the registry, so the run gets its own temporary
    // file, and SysApp gets the identity from which PSelectKey builds the key.
    platform::registry::SetRegistryFile(dir.filePath("registry.ini").toStdString());
    SysApp = vido::TType::New();
    SysApp->SetNoIVar("Ident", rt::Value::List({"QVZ", "Brevant", "2.0"}));

    QWidget window;
    window.resize(700, 500);
    auto* field = new QLineEdit(&window);
    field->setGeometry(20, 20, 420, 24);
    window.show();
    const char* sql =
        "select lpad(i::text, 6, '0') as sifra, 'Artikal broj ' || i as naziv, 'kom'::text as jm,"
        " (i * 1.5)::numeric(12,3) as cena, i as id, 'A'::text as tarifa, 20::numeric(5,2) as stopa"
        " from generate_series(1, 5000) i";
    // One picture per selected column, seven in all, in the query's column order.
    const rt::Value pictures = rt::Value::List({6, 30, 3, "999,999.999", 6, "9", "99"});
    for (auto _ : state) {
        // Running the query is kept out of the time, so only the PSELECT call itself is measured.
        state.PauseTiming();
        auto res = relata::PGUSE(conn, sql);
        state.ResumeTiming();
        // PSELECT runs the list modally; this zero-delay timer fires inside that loop, paints the
        // list at once and closes it, so the call returns after one full paint.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                w->repaint();
                w->close();
            }
        });
        auto rec = vido::PSELECT(&window, field, res, 12, 420, pictures);
        benchmark::DoNotOptimize(rec);
        // Closing the result is not timed either.
        state.PauseTiming();
        relata::PGCLOSE(res);
        state.ResumeTiming();
    }
    platform::registry::SetRegistryFile("");
    SysApp.reset();
}
BENCHMARK(BM_PickerOpen5000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
