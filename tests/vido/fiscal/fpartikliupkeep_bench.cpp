// The device-article upkeep of a 200-line receipt whose 200 articles are all new to the
// mirror: added, numbered one by one (highest + 1 read afresh per row) and written back,
// without a device.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/data/sysrecords.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/shell/appsys.h"

namespace {

void BM_Upkeep200NewArticles(benchmark::State& state) {
    // The database name carries the process id, so runs in separate processes do not share one.
    const std::string db = "vb_upkeep_" + std::to_string(::getpid());
    // A database left by an earlier run under the same name is dropped before a new one is made
    // from the template.
    vt::RunSql("postgres", "drop database if exists " + db);
    // If the database cannot be created there is no reachable cluster, so the benchmark is skipped
    // with a reason.
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    vido::APPSYS();
    vido::DBESYS();
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    // The year schema is "posl" plus SysApp's Godina value, put on the search path the way the
    // program puts it.
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    SysPos->SetNoIVar("Kli_Sifra", "001");
    relata::PGEXEC(oPg,
                   "insert into tarife (sifra, naziv, stopa, fp_tarifa) values (1, 'A', 20, 2);");
    // Makes 200 articles with the codes 000001 to 000200 from lpad, all under tax rate 1 and
    // priced 1 to 200.
    relata::PGEXEC(oPg,
                   "insert into artikli (sifra,orgsifra,naziv,tarifa,cena) select "
                   "lpad(i::text,6,'0'), lpad(i::text,6,'0'), 'ARTIKAL ' || i, 1, i "
                   "from generate_series(1,200) i;");
    // One line per article on a single document, so one Run meets 200 articles missing from the
    // mirror.
    relata::PGEXEC(oPg,
                   "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos) select '001', "
                   "'001255000001', lpad(i::text,6,'0'), 1, i, i from generate_series(1,200) i;");
    long long numbered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the mirror outside the timing makes every timed Run start with all 200 articles
        // new.
        relata::PGEXEC(oPg, "delete from fp_artikli;");
        state.ResumeTiming();
        const std::string stopped = vido::FpArtikliUpkeep({}).Run("001255000001");
        // Run returns a non-empty text when it stops, and the benchmark then ends with that text.
        if (!stopped.empty()) state.SkipWithError(stopped.c_str());
        state.PauseTiming();
        // The numbered count is read outside the timing; the counter below reports the last
        // iteration's count.
        numbered = relata::PGGET(oPg, "select count(plu) from fp_artikli;").Int();
        state.ResumeTiming();
    }
    state.counters["numbered"] = double(numbered);
    oPg->DisConnect();
    oPg.reset();
    // with (force) drops the database even if a connection is still open on it.
    vt::RunSql("postgres", "drop database if exists " + db + " with (force)");
}
// Runs exactly 10 iterations and reports them in milliseconds.
BENCHMARK(BM_Upkeep200NewArticles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
