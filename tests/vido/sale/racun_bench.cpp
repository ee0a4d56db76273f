// Storing a 200-line receipt: the total over the lines, the line-date update and the
// document insert in one statement text, the next number and the re-read of the (now
// empty) lines. Stock-count mode, so no dialog and no device take part.
#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/tmain.h"
#include "vido/shell/appsys.h"

namespace {

void BM_Store200LineReceipt(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Created once per process, only when no application exists, since the window needs one.
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    const std::string db = "vb_racun_" + std::to_string(::getpid());
    vt::RunSql("postgres", "drop database if exists " + db);
    // A failed create from the template means no test cluster, so the benchmark is skipped.
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    vido::APPSYS();
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    // Codes the stored document is keyed by; Popis on lets Racun("G") store the receipt with no
    // payment dialog and no device.
    SysPos->SetNoIVar("Kli_Sifra", "001");
    SysPos->SetNoIVar("Pos_Sifra", "003");
    SysPos->SetNoIVar("Obj_Sifra", "002");
    SysPos->SetNoIVar("Master_Persist", false);
    SysUsr->SetNoIVar("Sifra", "01");
    SysApp->SetNoIVar("Popis", true);
    // 200 local articles, article i priced at i.
    relata::PGEXEC(oPg,
                   "insert into artikli (sifra,orgsifra,naziv,cena) select lpad(i::text,6,'0'),"
                   " lpad(i::text,6,'0'), 'ARTIKAL ' || i, i from generate_series(1,200) i;");
    {
        vido::TMain w;
        w.Create();
        for (auto _ : state) {
            state.PauseTiming();
            // Lines under the window's current DokId, each 1.5 x i, so i = 3 gives 4.50 and the
            // 200 lines total 1.5 x 20100 = 30150.00.
            relata::PGEXEC(
                oPg, "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos) select '001', '" +
                         w.DokId +
                         "', lpad(i::text,6,'0'), 1.5, i, round(1.5*i,2)"
                         " from generate_series(1,200) i;");
            // Refreshed so the window sees the lines inserted behind it.
            w.Ds->ReFresh();
            const std::string before = w.DokId;
            state.ResumeTiming();
            w.Racun("G");
            // Storing moves the window to the next number, so an unchanged DokId means nothing was
            // stored.
            if (w.DokId == before) state.SkipWithError("the receipt was not stored");
        }
        w.Destroy();
    }
    oPg->DisConnect();
    oPg.reset();
    // With force, the drop succeeds even while a session is still open.
    vt::RunSql("postgres", "drop database if exists " + db + " with (force)");
}
BENCHMARK(BM_Store200LineReceipt)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
