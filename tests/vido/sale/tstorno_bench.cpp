// One cursor move in the refund dialog's receipts grid (the items statement, the items
// grid's refresh and the footer total) over 200,000 receipt lines: 2,000 receipts of 100
// lines each, all listed. Needs the test cluster (scripts/dev-cluster).
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/sysrecords.h"
#include "vido/documents/tstorno.h"
#include "vido/shell/appsys.h"

namespace {

// Opens a new connection for every call and closes it again, so nothing is shared with the
// dialog's own connection. Several statements separated by semicolons run in one PQexec, and only
// the last result's status decides the return value; on failure the connection's error text goes
// to stderr.
bool Sql(const std::string& db, const std::string& sql) {
    PGconn* c = PQconnectdb(vt::ConnInfo(db).c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s\n", PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    return ok;
}

// 2,000 sales of today by the cashier "01" at register "003", 100 lines each.
bool Receipts(const std::string& db, const std::string& schema) {
    // Each receipt's id is "003" + "255" + its number, which matches the kid/objekat/vd of its
    // document row. Line l of receipt d sells article d+l at price l, so codes run from 000002 to
    // 002100, all inside the 5,000 articles. The document amount 5050 is 1+2+…+100, the sum of its
    // lines. The closing analyze gives the planner statistics on the freshly filled tables.
    return Sql(db,
               "insert into artikli (sifra,orgsifra,naziv,tarifa,cena) select lpad(i::text,6,'0'),"
               " lpad(i::text,6,'0'), 'ARTIKAL ' || i, 1, i from generate_series(1,5000) i;"
               "insert into " +
                   schema +
                   ".vido_dok (kid,objekat,vd,broj,tip,kasir,iznos,pl_got)"
                   " select '001','003','255',lpad(d::text,6,'0'),'S','01',5050,5050"
                   " from generate_series(1,2000) d;"
                   "insert into " +
                   schema +
                   ".vido_stav (kid,dokid,dokstav,sifra,tarifa,stopa,kol,cena,iznos)"
                   " select '001','003255'||lpad(d::text,6,'0'), l, lpad((d+l)::text,6,'0'),"
                   " 1, 20, 1, l, l from generate_series(1,2000) d, generate_series(1,100) l;"
                   "analyze;");
}

void BM_ReceiptCursorMove(benchmark::State& state) {
    // QApplication keeps references to argc and argv for its whole life, so they are static; the
    // application is made only when none exists yet and is never deleted.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    // The process id in the name keeps concurrent runs on one cluster from dropping each other's
    // database.
    const std::string db = "vb_storno_" + std::to_string(::getpid());
    Sql("postgres", "drop database if exists " + db);
    // Cloning the template fails when the cluster can't be reached, which is reported as a skip
    // rather than an error.
    if (!Sql("postgres", "create database " + db + " template " + vt::TemplateDb())) {
        state.SkipWithError("no test cluster (run with its environment)");
        return;
    }
    // The application settings must be loaded before the year is read for the schema name.
    vido::APPSYS();
    const std::string schema = "posl" + SysApp->Get("Godina").Text();
    if (!Receipts(db, schema)) {
        state.SkipWithError("the receipts were not stored");
        return;
    }
    oPg = relata::TRelata::New();
    oPg->Connect(vt::ConnInfo(db));
    // The year schema goes on the search path so the dialog's unqualified table names reach the
    // stored documents.
    relata::PGEXEC(oPg, "set search_path to public, root, funkcije, " + schema + ";");
    relata::PGEXEC(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    for (std::string s : {std::string("public"), std::string("root"), schema})
        relata::PGSCHEMAADD(oPg, s);
    // Firm "001", register "003" and cashier "01" are exactly the values the inserted documents
    // carry, so the dialog's default filters list all 2,000 of them.
    SysPos->SetNoIVar("Kli_Sifra", "001");
    SysPos->SetNoIVar("Pos_Sifra", "003");
    SysUsr->SetNoIVar("Sifra", "01");
    {
        vido::TStorno dlg;
        dlg.Create();
        dlg.show();
        dlg.BrwDok->setFocus();
        // The lists are checked before timing so the measured moves run over the full data and not
        // an empty grid.
        if (dlg.DsDok->RowCount() != 2000 || dlg.DsStv->RowCount() != 100) {
            state.SkipWithError("the receipts are not listed");
            return;
        }
        // Alternating Down and Up moves between the first two receipts, so every iteration is a
        // real cursor move and never stops at an edge.
        bool down = true;
        for (auto _ : state) {
            QTest::keyClick(dlg.BrwDok, down ? Qt::Key_Down : Qt::Key_Up);
            down = !down;
        }
        // A final check that the items grid still shows a receipt's 100 lines after the last move.
        if (dlg.DsStv->RowCount() != 100) state.SkipWithError("the items did not follow");
    }
    // The own connection is closed before the drop; "with (force)" also ends any other sessions
    // still on the database.
    oPg->DisConnect();
    oPg.reset();
    Sql("postgres", "drop database if exists " + db + " with (force)");
}
// A fixed count of 200 moves gives 100 down and 100 up.
BENCHMARK(BM_ReceiptCursorMove)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
