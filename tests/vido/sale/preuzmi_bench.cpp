// Taking over a 200-line contract from the master server (layout 2.000 over TCP): the
// master connection, the dialog with its lines statement, the header and lines look-up,
// the check of the local articles, the copy into the open receipt in one transaction, and
// the dialog and connection closed. The cashier's part of the modal loop is left out: the
// dialog is driven directly.
#include <QApplication>
#include <QComboBox>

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
#include "tests/support/masterdb.h"
#include "vido/controls/teditstring.h"
#include "vido/data/sysrecords.h"
#include "vido/documents/tugovorpredracun.h"
#include "vido/sale/takeoverdialog.h"
#include "vido/sale/tmain.h"
#include "vido/shell/appsys.h"
#include "vido/shell/remoteconnect.h"

namespace {

// The dialog as the cashier uses it: contract 900, "Preuzmi", "Ok".
int DriveDialog(QWidget* owner, const std::shared_ptr<relata::TRelata>& conn,
                const vido::TakeOverConfirmed& confirmed) {
    // The dialog is driven in place of its modal loop: index 1 of Lst and the number 900 select
    // the contract inserted below under dokid 001235000900, and Preuzmi loads it before Potvrdi
    // confirms.
    auto* d = new vido::TUgovorPredracun(owner);
    d->Conn = conn;
    d->Create();
    d->Lst->setCurrentIndex(1);
    d->EdtBroj->setText("900");
    d->Preuzmi();
    d->Potvrdi();
    // Only a result of 1 passes partner, document id and lines to the confirmed callback; any
    // other result copies nothing, and the dialog is destroyed either way.
    const int result = d->ModalResult();
    if (result == 1) confirmed(d->Partner, d->DokId, *d->Ds);
    d->Destroy();
    return result;
}

void BM_TakeOver200LineContract(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Created once per process and only if no application exists yet, since the window and dialog
    // widgets need one and the benchmark body can run more than once.
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    // The process id keeps concurrent runs apart, and dropping first clears a database left by an
    // interrupted run.
    const std::string db = "vb_preuzmi_" + std::to_string(::getpid());
    vt::RunSql("postgres", "drop database if exists " + db);
    // A failed create from the template means no reachable test cluster, so the benchmark is
    // skipped rather than failed.
    if (!vt::RunSql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    vido::APPSYS();
    // A non-empty error text means the master fixture could not be prepared, and nothing after it
    // can run.
    vt::MasterDb master("2.000");
    if (!master.Error().empty()) {
        state.SkipWithError(master.Error().c_str());
        return;
    }
    master.PointSysPos();
    master.Exec(
        "insert into artikli (maska, sifra, orgsifra, naziv) select 'M12301', "
        "lpad((1000+i)::text,6,'0'), lpad(i::text,6,'0'), 'Artikal ugovora ' || i "
        "from generate_series(1,200) i;"
        "insert into dokument (kid, dokid, sifra, rac_broj, rac_datum) values "
        "('123', '001235000900', '00042', 'UG-900', current_date);"
        "insert into vpromet (kid, dokid, dokstav, magacin, sifra, tarifa, stopa, izlaz, "
        "osnovica, porez) select '123', '001235000900', i, '001', lpad((1000+i)::text,6,'0'), "
        "2, 20, 1 + i % 7, 10 + i * 0.0125, 2 + i * 0.0025 from generate_series(1,200) i;");
    // oPg is the global connection the window's data set reads through, so it is prepared as the
    // application does: search path with the year schema, SQL/DMY dates, types and schemas
    // registered.
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    // Client and object codes are the master fixture's own constants, so the local side matches
    // the master documents.
    SysPos->SetNoIVar("Kli_Sifra", vt::MasterDb::kKlijent);
    SysPos->SetNoIVar("Obj_Sifra", vt::MasterDb::kObjekat);
    SysPos->SetNoIVar("Pos_Sifra", "003");
    // Stock-count mode off, because with Popis on, Racun("U") does nothing.
    SysApp->SetNoIVar("Popis", false);
    // Local articles with the same sifra 001001..001200 as the master's, so the check of local
    // articles finds all 200.
    relata::PGEXEC(oPg,
                   "insert into artikli (sifra,orgsifra,naziv,cena) select "
                   "lpad((1000+i)::text,6,'0'), lpad(i::text,6,'0'), 'ARTIKAL ' || i, 12 "
                   "from generate_series(1,200) i;");
    // Racun("U") calls DriveDialog instead of a modal dialog; the hook is cleared again only after
    // the window is destroyed.
    vido::SetTakeOverDialog(DriveDialog);
    {
        vido::TMain w;
        w.Create();
        for (auto _ : state) {
            // Lines and total are reset outside the timing, because a receipt with a positive
            // total does not take a document over.
            state.PauseTiming();
            relata::PGEXEC(oPg, "delete from vido_stav;");
            w.Ds->ReFresh();
            w.SetIznos(rt::Money());
            state.ResumeTiming();
            w.Racun("U");
            // One stored row per contract line is expected; any other count means the copy failed.
            if (w.Ds->RowCount() != 200) state.SkipWithError("the contract was not taken over");
        }
        w.Destroy();
    }
    vido::SetTakeOverDialog(nullptr);
    oPg->DisConnect();
    oPg.reset();
    // With force, the drop succeeds even if a session is still open on the database.
    vt::RunSql("postgres", "drop database if exists " + db + " with (force)");
}
BENCHMARK(BM_TakeOver200LineContract)->Unit(benchmark::kMillisecond)->Iterations(20);

// The part of it that only opens and closes the prepared master connection.
void BM_MasterConnection(benchmark::State& state) {
    vido::APPSYS();
    vt::MasterDb master("2.000");
    if (!master.Error().empty()) {
        state.SkipWithError(master.Error().c_str());
        return;
    }
    master.PointSysPos();
    // Each iteration is one connect and disconnect pair, the handle from REMOTECONNECT going
    // straight back to REMOTEDISCONNECT.
    for (auto _ : state) vido::REMOTEDISCONNECT(vido::REMOTECONNECT());
}
BENCHMARK(BM_MasterConnection)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
