// Scan-to-line: from a search text to the new line stored, counted and shown, with 50,000
// articles and a 200-line open receipt. Needs the test cluster (scripts/dev-cluster).
#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/tpgtable.h"
#include "tests/support/dbtest.h"
#include "tests/support/relatatest.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/appsys.h"

namespace {

bool Run(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

struct Bench {
    std::string db = "bench_sale_" + std::to_string(::getpid());
    std::unique_ptr<vido::TMain> window;

    Bench() {
        PGconn* admin = PQconnectdb(vt::ConnInfo("postgres").c_str());
        Run(admin, "drop database if exists " + db);
        Run(admin, "create database " + db + " template " + vt::TemplateDb());
        PQfinish(admin);
        vido::APPSYS();
        const std::string year = SysApp->Get("Godina").Text();
        PGconn* c = PQconnectdb(vt::ConnInfo(db).c_str());
        Run(c, "set search_path to public, root, funkcije, posl" + year);
        Run(c,
            "insert into tarife (sifra,naziv,stopa,fp_tarifa) values (1,'Opsta',20,1);"
            "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena)"
            " select lpad(i::text,6,'0'), lpad(i::text,6,'0'),"
            " 'ARTIKAL ' || left(md5(i::text), 20) || ' ' || i, case when i % 10 = 0 then 'KG' "
            "else 'KOM' end,"
            " 1, 10 + i % 1000 from generate_series(1, 50000) i;"
            "insert into artikli_barkod (barkod,sifra) select '860' || lpad(i::text,10,'0'),"
            " lpad(i::text,6,'0') from generate_series(1, 50000) i;"
            "insert into artikli_barkod (barkod,sifra) select '2' || lpad(i::text,6,'0'),"
            " lpad(i::text,6,'0') from generate_series(10, 50000, 10) i;"
            "insert into vido_stav (kid,dokid,magacin,sifra,tarifa,stopa,kol,cena,iznos)"
            " select '001','003255000001','002',lpad(i::text,6,'0'),1,20,1,10 + i % 1000,"
            " 10 + i % 1000 from generate_series(1, 200) i;"
            "analyze;");
        PQfinish(c);
        oPg = vt::OpenRelata(vt::ConnInfo(db));
        relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
        for (std::string s : {std::string("public"), std::string("root"), "posl" + year})
            relata::PGSCHEMAADD(oPg, s);
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Obj_Sifra", "002");
        SysPos->SetNoIVar("Pos_Sifra", "003");
        SysPos->SetNoIVar("Master_Search", false);
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        window = std::make_unique<vido::TMain>();
        window->Create();
        window->show();
    }
    ~Bench() {
        window.reset();
        if (oPg) oPg->DisConnect();
        oPg.reset();
        PGconn* admin = PQconnectdb(vt::ConnInfo("postgres").c_str());
        Run(admin, "drop database if exists " + db + " with (force)");
        PQfinish(admin);
    }
};

Bench& Shared() {
    static int argc = 1;
    static char arg0[] = "bench_sale";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static Bench bench;
    return bench;
}

void ScanToLine(benchmark::State& state, const char* text, bool anywhere = false) {
    if (!std::getenv("PGHOST")) {
        state.SkipWithError("no test cluster: eval \"$(scripts/dev-cluster)\"");
        return;
    }
    vido::TMain& w = *Shared().window;
    SysPos->SetNoIVar("Master_Search", anywhere);
    const long before = w.Ds->RowCount();
    for (auto _ : state) {
        w.edtPretraga->setText(text);
        w.PretragaKeyClick(13);
        QApplication::processEvents();  // the grid paints the new line
        state.PauseTiming();
        if (w.Ds->RowCount() != before + 1) state.SkipWithError("no line appended");
        w.Storno();  // back to 200 lines
        state.ResumeTiming();
    }
    state.counters["lines"] = double(before);
}

BENCHMARK_CAPTURE(ScanToLine, barcode, "8600000031415")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanToLine, code, "31415")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanToLine, scale_label, "2031410012345")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanToLine, quantity_and_code, "3*31415")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanToLine, name_start, "artikal fd80c4b060")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanToLine, name_anywhere, "fd80c4b060", true)->Unit(benchmark::kMillisecond);

}  // namespace
