// One marking key in the collection dialog with 2,000 listed lines: the mark, the re-sum of
// the marked lines and the redraw of the grid, as Space on the lines grid triggers them.
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/relatatest.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/data/sysrecords.h"
#include "vido/documents/tnaplataveresije.h"
#include "vido/shell/appsys.h"

namespace {

// Times one Space press on the lines grid of the collection dialog, together with the redraw it
// causes.
void BM_MarkingKeyOver2000Lines(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // The application is created only when none exists. argc and argv are static because
    // QApplication needs them to stay valid for as long as it lives.
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    // An empty name means no cluster could be reached.
    const std::string db = vt::CreateDatabase("vb_veresija");
    if (db.empty()) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    // Runs before SysApp and SysPos are read below.
    vido::APPSYS();
    oPg = vt::OpenRelata(vt::ConnInfo(db));
    const std::string year = SysApp->Get("Godina").Text();
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, posl" + year + ";");
    for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
        relata::PGSCHEMAADD(oPg, schema);
    // Firm 001 and register 003 match the kid and objekat of the documents inserted next.
    SysPos->SetNoIVar("Kli_Sifra", "001");
    SysPos->SetNoIVar("Pos_Sifra", "003");
    relata::PGEXEC(oPg,
                   "insert into partneri (sifra, naziv) values ('00042', 'SUPERMARKET');"
                   "insert into artikli (sifra,orgsifra,naziv,jm,cena) select lpad(i::text,6,'0'),"
                   " lpad(i::text,6,'0'), 'ARTIKAL ' || i, 'KOM', i from generate_series(1,200) i;"
                   "insert into vido_dok (kid,objekat,vd,broj,tip,partner) select '001','003',"
                   "'255',lpad(d::text,6,'0'),'E','00042' from generate_series(1,100) d;"
                   "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos,stt_ver) select '001',"
                   "'003255'||lpad((1+i/20)::text,6,'0'), lpad((1+i%200)::text,6,'0'), 1,"
                   " 10+i%97, 10+i%97, true from generate_series(0,1999) i;");
    {
        // The dialog is scoped so it is destroyed before the connection closes.
        auto dlg = std::make_unique<vido::TNaplataVeresije>();
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        // The search text finds the buyer, Trazi runs the search and Odaberi lists the buyer's
        // lines.
        dlg->EdtTrazi->setText("SUPER");
        dlg->Trazi();
        dlg->Odaberi();
        // Any other count means the listing did not happen, and timing keys on it would say
        // nothing.
        if (dlg->DsLista->RowCount() != 2000) state.SkipWithError("the lines are not listed");
        // The grid must have focus for the key clicks to reach it.
        dlg->BrwLista->setFocus();
        QApplication::processEvents();
        for (auto _ : state) {
            QTest::keyClick(dlg->BrwLista, Qt::Key_Space);
            QApplication::processEvents();  // the redraw
        }
        // Izdvojeno is kept in hundredths, so dividing by 100 reports the marked sum in currency
        // units.
        state.counters["marked"] = double(dlg->Izdvojeno().Para()) / 100.0;
    }
    // The connection closes before the database is dropped, since an open session would block the
    // drop.
    oPg->DisConnect();
    oPg.reset();
    vt::DropDatabase(db);
}
// A fixed 50 iterations means every run presses Space the same number of times.
BENCHMARK(BM_MarkingKeyOver2000Lines)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
