// A 200-line invoice to PDF with our own report engine: data sets read from the database
// through the program's connection, layout and the PDF written (target: under 1 s).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/data/sysrecords.h"
#include "vido/reports/pageengine.h"
#include "vido/reports/reportrender.h"
#include "vido/shell/appsys.h"

namespace {

using namespace vido;

// Creates one QGuiApplication per process, kept in statics, using the offscreen platform unless
// QT_QPA_PLATFORM is already set.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// A database of its own with one document of 200 lines; "" when there is no cluster.
std::string SeedInvoice(int lines) {
    // Without PGHOST, or when the database cannot be created, returns "" and the benchmark skips;
    // the database is named after the process id.
    if (!std::getenv("PGHOST")) return {};
    const std::string db = "vb_report_" + std::to_string(::getpid());
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb()))
        return {};
    // APPSYS and DBESYS set up SysApp and oPg; the nullptr passed to the queries below stands for
    // oPg.
    APPSYS();
    DBESYS();
    if (!oPg->Connect(vt::ConnInfo(db))) return {};
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);
    const std::string schema = "posl" + SysApp->Get("Godina").ToText();
    // 200 articles coded 000001 to 000200 with lpad, the same codes the document lines use.
    relata::PGEXEC(
        nullptr,
        "insert into postavka (kli_sifra, kli_naziv, pos_sifra) values ('001', 'Prodavnica', "
        "'001');"
        "insert into artikli (sifra, orgsifra, naziv) select lpad(g::text, 6, '0'), g::text, "
        "'Artikal broj ' || g from generate_series(1, 200) g;");
    // Each line is 2 × 10.25 = 20.50, so 200 lines total 4100, the iznos and pl_ost of the
    // document; the dokid 001255000001 is objekat 001, vd 255 and broj 000001 run together.
    relata::PGEXEC(nullptr,
                   "insert into " + schema +
                       ".vido_stav (kid, dokid, sifra, stopa, kol, cena, iznos) "
                       "select '001', '001255000001', lpad(g::text, 6, '0'), 20, 2, 10.25, 20.50 "
                       "from generate_series(1, " +
                       std::to_string(lines) +
                       ") g;"
                       "insert into " +
                       schema +
                       ".vido_dok (kid, objekat, vd, broj, tip, iznos, pl_ost) "
                       "values ('001', '001', '255', '000001', 'V', 4100, 4100);");
    return db;
}

void BM_Invoice200LinesToPdf(benchmark::State& state) {
    App();
    std::string db = SeedInvoice(200);
    if (db.empty()) {
        state.SkipWithError("no test cluster");
        return;
    }
    // The definition is read once, before the timed loop, so each iteration measures only building
    // the pages and writing the PDF.
    QByteArray def = QByteArray::fromStdString(
        relata::PGGET(nullptr, "select sadrzaj from izvestaji where sifra='RACUN' and tip='V'")
            .ToText());
    ReportParams params;
    params.Set("KLIJENT", "001");
    params.Set("POSLSHEMA", rt::Value("posl" + SysApp->Get("Godina").ToText()));
    params.Set("KORISNIK", "01");
    params.Set("DOKID", "001255000001");
    const QString pdf = QDir::tempPath() + "/report_bench.pdf";
    std::size_t pages = 0;
    for (auto _ : state) {
        // oPg is handed to the report under the name KONEKTOR, so its data sets are read through
        // the program's connection.
        ReportPages laid = BuildReport(def, params, {{"KONEKTOR", oPg}});
        WriteReportPdf(laid, pdf, "Racun");
        // The page count kept is that of the last iteration and is reported as a counter.
        pages = laid.pages.size();
    }
    state.counters["pages"] = double(pages);
    // Cleans up in reverse: the PDF, the connection, then the database it was connected to.
    QFile::remove(pdf);
    oPg->DisConnect();
    oPg.reset();
    vt::RunSql("postgres", "drop database if exists " + db);
}
// Timed in milliseconds over at least 2 s of repeated runs.
BENCHMARK(BM_Invoice200LinesToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
