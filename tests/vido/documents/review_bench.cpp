// The review screens over 100,000 documents in the period (and as many on other days), each
// with two lines: the receipt list's search with its totals and one cursor move with its
// line query, and the cash-desk summary from the icon to the footers. Needs the test
// cluster (scripts/dev-cluster).
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/date.h"
#include "tests/support/dbtest.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/documents/tblagajna.h"
#include "vido/documents/tracuni.h"
#include "vido/shell/appsys.h"

namespace {

// Builds a throwaway database from the test template with 200,000 register documents and two lines
// each, pins the program's clock to one fixed day, then times three things on that data: the
// receipt list's search, its cursor moves and the cash-desk summary. main must run MakeDatabase
// before Connect, which points the shared connection and system variables at the database. Every
// benchmark then reuses that one connection, and the database is dropped after the runs.
const char* const kDb = "vido_bench_review";
const rt::Date kDay = rt::Date::FromYmd(rt::Date::Today().Year(), 6, 15);

std::string Schema() { return "posl" + std::to_string(kDay.Year()); }

// Documents 1..100,000 in the day (one every 0.8 s), 100,001..200,000 on the days before.
bool MakeDatabase() {
    // The result is ignored. With if exists a first run does nothing, and with (force) the drop
    // goes through even when sessions from an earlier run are still connected.
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    if (!vt::RunSql("postgres",
                    std::string("create database ") + kDb + " template " + vt::TemplateDb()))
        return false;
    // Document i of the day sits i × 0.8 s after midnight, so number 100,000 lands at 80,000 s,
    // 22:13:20, still inside the day, while 100,001 falls one minute before midnight. pl_got plus
    // pl_kre always equals iznos: for i = 5 that is 103 + 2 = 105. The lines' dokid is '001' +
    // '255' + the padded number, and analyze refreshes statistics before timing.
    const std::string day = "'" + kDay.ToIso() + "'::timestamp";
    return vt::RunSql(
        kDb,
        "insert into korisnik (sifra, username, ime, prezime) values "
        "('01', 'ANA', 'Ana', 'Anic'), ('02', 'BOJAN', 'Bojan', 'Djuric');"
        "insert into artikli (sifra, orgsifra, naziv) select lpad(i::text, 6, '0'), "
        "lpad(i::text, 6, '0'), 'Artikal ' || i from generate_series(1, 1000) i;"
        "insert into " +
            Schema() +
            ".vido_dok (kid, objekat, vd, broj, datum, tip, kasir, iznos, pl_got, "
            "pl_kre, stt_fp) select '001', '001', '255', lpad(i::text, 6, '0'), "
            "case when i <= 100000 then " +
            day + " + (i * 0.8) * interval '1 second' else " + day +
            " - (i - 100000) * interval '1 minute' end, "
            "case when i % 10 = 0 then 'T' else 'S' end, case when i % 2 = 0 then '01' "
            "else '02' end, 100 + i % 50, 100 + i % 50 - i % 3, i % 3, i % 7 <> 0 "
            "from generate_series(1, 200000) i;"
            "insert into " +
            Schema() +
            ".vido_stav (kid, dokid, dokstav, sifra, kol, cena, iznos) "
            "select '001', '001255' || lpad(i::text, 6, '0'), j, "
            "lpad((1 + (i + j) % 1000)::text, 6, '0'), 1, 50, 50 "
            "from generate_series(1, 200000) i, generate_series(1, 2) j;"
            "analyze;");
}

void Connect() {
    vido::APPSYS();
    vido::DBESYS();
    // The dialogs' "today" becomes kDay whatever the real date is, so their default period is the
    // day that was filled.
    vido::SetClock([] { return kDay; });
    oPg->Connect(vt::ConnInfo(kDb));
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije, " + Schema() + ";");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);
    SysApp->SetNoIVar("Godina", std::to_string(kDay.Year()));
    SysPos->SetNoIVar("Kli_Sifra", "001");
    SysPos->SetNoIVar("Pos_Sifra", "001");
    SysUsr->SetNoIVar("Sifra", "01");
}

// Every cashier, every type, every fiscal state of the day: 100,000 rows.
vido::TRacuni* OpenRacuni() {
    auto* dlg = new vido::TRacuni();
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    dlg->QryDok->SetNoIVar("Kasir", rt::Value("**"));
    dlg->QryDok->SetNoIVar("Tip", rt::Value("*"));
    dlg->QryDok->SetNoIVar("Fp", rt::Value(-1));
    return dlg;
}

void BM_RacuniSearchAndTotals(benchmark::State& state) {
    vido::TRacuni* dlg = OpenRacuni();
    // Each pass times the reload plus a synchronous repaint. Exactly 100,000 rows shows that the
    // day's bounds kept out the 100,000 earlier documents.
    for (auto _ : state) {
        dlg->Key(327763);  // Alt+S: reload, totals, lines
        dlg->BrwDok->viewport()->repaint();
        if (dlg->DsDok->RowCount() != 100000) {
            std::fprintf(stderr, "%ld rows listed\n", dlg->DsDok->RowCount());
            state.SkipWithError("not every document of the day listed");
            break;
        }
    }
    delete dlg;
}
BENCHMARK(BM_RacuniSearchAndTotals)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RacuniCursorMove(benchmark::State& state) {
    vido::TRacuni* dlg = OpenRacuni();
    // One search before the loop leaves only the moves timed. Each Down press must load the next
    // document's two lines, and 200 moves stay far from the end of the list.
    dlg->Key(327763);
    dlg->BrwDok->setFocus();
    for (auto _ : state) {
        QTest::keyClick(dlg->BrwDok, Qt::Key_Down);
        if (dlg->DsStv->RowCount() != 2) {
            state.SkipWithError("the lines did not follow");
            break;
        }
    }
    delete dlg;
}
BENCHMARK(BM_RacuniCursorMove)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_BlagajnaSummary(benchmark::State& state) {
    auto* dlg = new vido::TBlagajna();
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    // Unticking the own-only box and choosing '**' widen the summary to both cashiers. Column 3's
    // footer counts the documents that were summed.
    dlg->ChkMoji->setChecked(false);
    dlg->LstKasiri->SetData(rt::Value("**"));
    dlg->Key(327763);  // Alt+S: every fiscal state
    for (auto _ : state) {
        dlg->Primeni();
        dlg->Brw->viewport()->repaint();
        if (dlg->Brw->Columns()[3].footer != "100000") {
            std::fprintf(stderr, "%s documents summed\n", dlg->Brw->Columns()[3].footer.c_str());
            state.SkipWithError("not every document of the day summed");
            break;
        }
    }
    delete dlg;
}
BENCHMARK(BM_BlagajnaSummary)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is already set, so the dialogs run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!MakeDatabase()) return 1;
    Connect();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared connection is closed and released, and the clock override cleared, before the
    // database is dropped.
    oPg->DisConnect();
    oPg.reset();
    vido::SetClock(nullptr);
    vt::RunSql("postgres", std::string("drop database if exists ") + kDb + " with (force)");
    return 0;
}
