// Scale loading: 20,000 scale codes read, turned into records and written to the file
// (the loader not included). Needs the test cluster (scripts/dev-cluster).
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "tests/support/dbtest.h"
#include "tests/support/relatatest.h"
#include "vido/sale/scalefile.h"

namespace {

// A failure is reported on stderr and leaves the caller to go on. For a string of several
// statements, PQexec reports the result of the last one. The result is cleared on both paths.
bool Exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The database name carries the process id, so runs in parallel on one cluster do not drop each
// other's data.
struct ScaleDb {
    std::string db = "bench_vaga_" + std::to_string(::getpid());
    std::shared_ptr<relata::TRelata> conn;

    ScaleDb() {
        PGconn* admin = PQconnectdb(vt::ConnInfo("postgres").c_str());
        // A leftover from an earlier run with the same pid is dropped before it is created again
        // from the template.
        Exec(admin, "drop database if exists " + db);
        Exec(admin, "create database " + db + " template " + vt::TemplateDb());
        PQfinish(admin);
        PGconn* c = PQconnectdb(vt::ConnInfo(db).c_str());
        // 20,000 articles on one tax rate, with names in non-ASCII letters so the code-page
        // conversion has work. Each gets one seven-character barcode: for i=17 that is '2' plus
        // '000017', giving '2000017'. Prices are (i % 5000) + 0.99, so i=5000 costs 0.99.
        Exec(c,
             "set search_path to public;"
             "insert into tarife (sifra,naziv,stopa,fp_tarifa) values (1,'Opsta',20,1);"
             "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena)"
             " select lpad(i::text,6,'0'), lpad(i::text,6,'0'),"
             " 'ČAJ ŠUMSKI ĐUREĐEVAK ' || left(md5(i::text), 12) || ' ' || i, 'KG', 1,"
             " (i % 5000) + 0.99 from generate_series(1, 20000) i;"
             "insert into artikli_barkod (barkod,sifra) select '2' || lpad(i::text,6,'0'),"
             " lpad(i::text,6,'0') from generate_series(1, 20000) i;"
             "analyze;");
        PQfinish(c);
        conn = vt::OpenRelata(vt::ConnInfo(db));
        relata::PGEXEC(conn, "set search_path to public;");
        relata::PGSCHEMAADD(conn, "public");
    }
    // The relata connection is closed first; "with (force)" then ends any session still open so
    // the drop is not refused.
    ~ScaleDb() {
        if (conn) conn->DisConnect();
        conn.reset();
        PGconn* admin = PQconnectdb(vt::ConnInfo("postgres").c_str());
        Exec(admin, "drop database if exists " + db + " with (force)");
        PQfinish(admin);
    }
};

void ScaleFile20000(benchmark::State& state) {
    // Without PGHOST there is no cluster to build the database on, so the run is skipped before
    // the static data below is constructed.
    if (!std::getenv("PGHOST")) {
        state.SkipWithError("no test cluster: eval \"$(scripts/dev-cluster)\"");
        return;
    }
    // Static: the database is built on the first call only, shared by later calls, and dropped at
    // program exit.
    static ScaleDb data;
    QTemporaryDir dir;
    const QString path = dir.filePath("plst.txt");
    // The global connection points at the bench database only for the timed loop and is put back
    // afterwards.
    auto previous = oPg;
    oPg = data.conn;
    int records = 0;
    for (auto _ : state) {
        const vido::ScaleText text = vido::ReadScaleText(1250);
        // Each iteration overwrites the same file in the temporary directory.
        if (!vido::WriteScaleFile(path, text.bytes)) state.SkipWithError("file not written");
        records = text.records;
    }
    oPg = previous;
    // Only the last iteration's count is checked: fewer than 20,000 records marks the run as
    // failed.
    if (records != 20000) state.SkipWithError("not every code written");
    state.counters["records"] = records;
}

BENCHMARK(ScaleFile20000)->Unit(benchmark::kMillisecond);

}  // namespace
