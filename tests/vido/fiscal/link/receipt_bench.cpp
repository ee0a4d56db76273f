// A three-line receipt through the request-file driver on the real database, the device
// program answering at once: from the call to the completed result, with the driver's own
// quarter-second looks (counter "max_ms": the slowest of the run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/linkdevice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/link/tfplink.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"

namespace {

// pairs is 1-indexed, each entry a [name, value] pair. The result is the Bool beside the first
// kFpCompleted entry, and false when there is none.
bool Completed(const rt::Value& pairs) {
    for (std::size_t i = 1; i <= pairs.Size(); ++i)
        if (pairs[i][1].Text() == vido::kFpCompleted) return pairs[i][2].Bool();
    return false;
}

void BM_ReceiptCompleted(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // The static argc and argv outlive QApplication, which keeps references to them, and an
    // application made by an earlier run is reused.
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    // The process id in the name keeps concurrent runs on separate databases, and the drop clears
    // one left by a crashed run.
    const std::string db = "vb_link_" + std::to_string(::getpid());
    vt::RunSql("postgres", "drop database if exists " + db);
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    vt::RegistryFile registry;
    qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    QTemporaryDir work;
    vt::MessageRecorder boxes;
    vt::LinkDevice sim;
    vido::APPSYS();
    vido::DBESYS();
    // Path points at the temporary folder after the system set-up, so the driver's files stay
    // there.
    SysApp->SetNoIVar("Path", work.path().toStdString());
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    SysPos->SetNoIVar("Kli_Sifra", "001");
    relata::PGEXEC(oPg,
                   "insert into tarife (sifra, naziv, stopa, fp_tarifa) values (1, 'A', 20, 2);");
    relata::PGEXEC(oPg,
                   "insert into artikli (sifra,orgsifra,naziv,tarifa,cena) values "
                   "('000001','000001','MLEKO',1,120);");
    // generate_series(1,3) gives three identical 120 rows of document 001255000001, a 360 receipt
    // matching the payment parts below.
    relata::PGEXEC(oPg,
                   "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos) select '001', "
                   "'001255000001', '000001', 1, 120, 120 from generate_series(1,3);");
    vido::TFpLink fp;
    fp.Init({sim.Folder(), {}, {}, {}, {}});
    fp.Create();
    auto pay = vido::TType::New();
    // Izn, Got and Upl are each 360; the other parts are zero.
    for (const char* part : {"Izn", "Got", "Upl"}) pay->SetNoIVar(part, rt::Value::Num(360, 2));
    for (const char* part : {"Cek", "Kre", "Rac", "Pov"})
        pay->SetNoIVar(part, rt::Value::Num(0, 2));
    // The sale's note, as the sale window writes it before the receipt.
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = "001255000001";
    note.tip = "S";
    if (!vido::SavePending(note)) state.SkipWithError("the note was not written");
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Completed(fp.Racun(nullptr, "001255000001", *pay)))
            state.SkipWithError("not completed");
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, s);
        // With UseManualTime only the Racun call counts, not the database set-up.
        state.SetIterationTime(s);
    }
    // worst is in seconds, so the factor 1000 turns it into milliseconds.
    state.counters["max_ms"] = worst * 1000;
    oPg->DisConnect();
    oPg.reset();
    // with (force) drops the database even while sessions remain on it.
    vt::RunSql("postgres", "drop database if exists " + db + " with (force)");
    qunsetenv("VIDO_SETTINGS");
}
BENCHMARK(BM_ReceiptCompleted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
