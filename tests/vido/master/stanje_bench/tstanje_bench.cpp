// The stock check's search by code, from Enter to the figures shown, with 50,000 articles
// and 200,000 lines of the register's documents (half of them sent) against a master of
// version 2.000 on the local cluster holding stock for every article. Needs the test
// cluster (scripts/dev-cluster).
#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gui/keys.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/dbtest.h"
#include "tests/support/masterdb.h"
#include "vido/data/sysrecords.h"
#include "vido/master/tstanje.h"
#include "vido/sale/searchfield.h"
#include "vido/shell/appsys.h"

namespace {

// Built fresh from the template before the run and dropped after it.
const char* const kDb = "vido_bench_stanje";

// The schema of the current year's documents, for example "posl" followed by the year, into which
// the lines go.
std::string Year() { return "posl" + std::to_string(rt::Date::Today().Year()); }

// Only a failed create or a failed load stops the run; the result of the first drop is not
// checked.
bool MakeDatabase() {
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    if (!vt::RunSql("postgres",
                    std::string("create database ") + kDb + " template " + vt::TemplateDb()))
        return false;
    // 20,000 documents of ten lines each; every document's row in replikacija comes from
    // the database, and the even ones are marked sent.
    return vt::RunSql(
        kDb,
        "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) "
        "select lpad(i::text, 6, '0'), lpad(i::text, 6, '0'), 'Artikal ' || md5(i::text), "
        "1, i % 1000 + 0.99 from generate_series(1, 50000) i;"
        "insert into " +
            Year() +
            ".vido_dok (kid, objekat, vd, broj, tip) "
            "select '123', '015', '255', lpad(d::text, 6, '0'), 'S' "
            "from generate_series(1, 20000) d;"
            "insert into " +
            Year() +
            ".vido_stav (kid, dokid, dokstav, sifra, kol, cena, iznos) "
            "select '123', '015255' || lpad((1 + i / 10)::text, 6, '0'), 1 + i % 10, "
            "lpad((1 + i % 50000)::text, 6, '0'), 1 + i % 3, 10, 10 "
            "from generate_series(0, 199999) i;"
            "update " +
            Year() +
            ".replikacija set repl_stt = true, repl_stamp = now() "
            "where right(dokid, 1) in ('0', '2', '4', '6', '8');"
            "analyze;");
}

// Points the program's connection at the bench database, with the year's schema on the search
// path.
void Connect() {
    oPg->Connect(vt::ConnInfo(kDb));
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije, " + Year() + ";");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);
}

// Only the Enter key and the repaint are timed; setting the code and checking the figures run with
// timing paused.
void BM_StanjeSearchByCode(benchmark::State& state) {
    auto* dlg = new vido::TStanje();
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Codes step by 7919 modulo 50000: 1, 7920, 15839, and so on, spreading the searches over
        // the table.
        const QString code = QString::number(1 + (n++ * 7919) % 50000);
        dlg->EdtSearch->setText(code);
        state.ResumeTiming();
        platform::SendKey(dlg->EdtSearch, platform::K_ENTER);
        dlg->repaint();
        state.PauseTiming();
        const bool shown =
            !dlg->InfServer->text().trimmed().isEmpty() && !dlg->InfArtikal->text().isEmpty();
        state.ResumeTiming();
        // If either figure is empty, the run stops with an error instead of timing a failed
        // search.
        if (!shown) {
            state.SkipWithError("no figures shown");
            break;
        }
    }
    dlg->Destroy();
    delete dlg;
}
// A fixed 50 iterations, reported in milliseconds.
BENCHMARK(BM_StanjeSearchByCode)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the run needs no display; a platform set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vido::APPSYS();
    vido::DBESYS();
    if (!MakeDatabase()) return 1;
    int status = 0;
    {
        vt::MasterDb master("2.000");
        if (!master.Error().empty()) {
            std::fprintf(stderr, "%s\n", master.Error().c_str());
            return 1;
        }
        // Stock on the master for articles 105 to 50000, of i % 100 each.
        master.Exec(
            "insert into lager (kid, magacin, sifra, stanje) select '123', '001', "
            "lpad(i::text, 6, '0'), i % 100 from generate_series(105, 50000) i; analyze;");
        master.PointSysPos();
        SysPos->SetNoIVar("Kli_Sifra", vt::MasterDb::kKlijent);
        SysPos->SetNoIVar("Obj_Sifra", vt::MasterDb::kObjekat);
        Connect();
        benchmark::Initialize(&argc, argv);
        // Unrecognised arguments give status 1 without running any benchmark.
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) status = 1;
        else benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        oPg->DisConnect();
        oPg.reset();
    }
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    return status;
}
