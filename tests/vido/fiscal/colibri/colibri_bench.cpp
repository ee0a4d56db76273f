// A 200-line receipt whose articles the mirror knows already, from the call to the file in
// the register's folder (upkeep, line query, file, copy).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "tests/support/colibriregister.h"
#include "tests/support/dbtest.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/colibri/tfpcolibri.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"

namespace {

// The last five characters of this document number, "00001", name the receipt file that each
// iteration waits for in "Bon".
constexpr const char* kDok = "001255000001";

// The receipt's progress window needs an application; no screen is needed for it.
void EnsureApplication() {
    // An application made by an earlier benchmark in the same process is reused, because a second
    // QApplication cannot be made.
    if (QApplication::instance()) return;
    // The offscreen platform is chosen only when the environment names none, so a run on a desktop
    // can still pick its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps references to them for its whole life,
    // which here lasts to the end of the process.
    static int argc = 1;
    static char name[] = "bench_fiscal_colibri";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

void BM_Receipt200KnownArticles(benchmark::State& state) {
    EnsureApplication();
    // The process id in the name keeps parallel runs apart; a database left by an earlier run of
    // the same id is dropped first so that create succeeds.
    const std::string db = "vb_colibri_" + std::to_string(::getpid());
    vt::RunSql("postgres", "drop database if exists " + db);
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    vt::RegistryFile registry;
    // The settings file lives in a throwaway registry folder, and it is unset again at the end so
    // later benchmarks do not read it.
    qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    vido::APPSYS();
    vido::DBESYS();
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    // "001" matches the kid of the stored lines and of the note, so Racun finds this sale as the
    // register's own.
    SysPos->SetNoIVar("Kli_Sifra", "001");
    QTemporaryDir work;
    SysApp->SetNoIVar("Path", work.path().toStdString());
    // Every article already has its mirror row with PLU equal to its number, so no article is
    // numbered during the timed call. Each line is 1.5 at price i, so the total is 1.5 × (1 + … +
    // 200) = 1.5 × 20100 = 30150, the cash set below.
    relata::PGEXEC(oPg,
                   "insert into tarife (sifra, naziv, stopa, fp_tarifa) values (1, 'A', 20, 2);"
                   "insert into artikli (sifra,orgsifra,naziv,tarifa,cena) select "
                   "lpad(i::text,6,'0'), lpad(i::text,6,'0'), rpad('ARTIKAL ' || i, 30), 1, i "
                   "from generate_series(1,200) i;"
                   "insert into fp_artikli (naziv,sifra,jm,tarifa,plu,cena,stt) select "
                   "rpad('ARTIKAL ' || i, 30), lpad(i::text,6,'0'), 'KOM', 2, i, i, true "
                   "from generate_series(1,200) i;"
                   "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos) select '001', '" +
                       std::string(kDok) +
                       "', lpad(i::text,6,'0'), 1.5, i, i from generate_series(1,200) i;"
                       "insert into vido_fiskal (kid, dokid, tip, fp_mark) values ('001', '" +
                       std::string(kDok) + "', 'S', " + std::string(kDok) + ");");
    // Nothing takes the file away here: the time ends when it is in "Bon".
    QTemporaryDir drop;
    std::filesystem::create_directories(drop.path().toStdString() + "/Bon");
    const std::string bon = drop.path().toStdString() + "/Bon/00001.bon";
    vido::TFpColibri fp;
    fp.Init({drop.path().toStdString(), {}, {}, {}, {}});
    fp.Create();
    auto pay = vido::TType::New();
    for (const char* name : {"Izn", "Got", "Cek", "Kre", "Rac", "Upl"}) pay->SetNoIVar(name, 0);
    // Cash equal to the receipt total, so no other tender record is written.
    pay->SetNoIVar("Got", 30150);
    // The sale's note, as the sale window writes it before the receipt.
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = kDok;
    note.tip = "S";
    if (!vido::SavePending(note)) state.SkipWithError("the note was not written");
    double worst = 0;
    for (auto _ : state) {
        // Nothing consumes the file, so it is removed before each iteration; otherwise the exists
        // check would pass on the previous iteration's file.
        std::filesystem::remove(bon);
        const auto start = std::chrono::steady_clock::now();
        fp.Racun(nullptr, kDok, *pay);
        if (!std::filesystem::exists(bon)) state.SkipWithError("the file did not arrive");
        // Only the Racun call is timed; with UseManualTime this figure replaces the loop's own
        // clock, so setup and removal stay out of it.
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    // Besides the mean the benchmark reports, the slowest single receipt is exposed as max_ms.
    state.counters["max_ms"] = worst * 1000;
    oPg->DisConnect();
    oPg.reset();
    vt::RunSql("postgres", "drop database if exists " + db);
    qunsetenv("VIDO_SETTINGS");
}
// A fixed 20 iterations keeps the run short while still giving max_ms several samples.
BENCHMARK(BM_Receipt200KnownArticles)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
