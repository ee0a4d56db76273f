// Reading 10,000 rows x 10 columns by column name through TResult, against the same loop
// written directly on the client library (PQgetvalue + the same conversions).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/date.h"
#include "runtime/number.h"
#include "tests/support/dbtest.h"

namespace {

// Produces 10,000 rows by ten columns spanning integer, numeric, text, date, logical, timestamp,
// fixed char, int8 and float8 types. Both benchmarks read this same result.
const char* kQuery =
    "select i::int4 as id, (i * 1.25)::numeric(12,2) as cena, 'artikal ' || i as naziv,"
    " (date '2024-01-01' + i % 365) as datum, (i % 2 = 0) as aktivan,"
    " (timestamp '2024-01-01 08:00:00.5' + i * interval '1 minute') as vreme,"
    " lpad(i::text, 10)::char(10) as sifra, (i::int8 * 1000) as iznos,"
    " (i / 3.0)::float8 as kolicina, 'opis' as opis"
    " from generate_series(1, 10000) i";

// This order fixes the col[] indexes in BM_RawLibpq, where col[0] is id and col[5] is vreme.
const std::array<const char*, 10> kNames = {"id",    "cena",  "naziv", "datum",    "aktivan",
                                            "vreme", "sifra", "iznos", "kolicina", "opis"};

std::string BenchConnInfo() { return vt::ConnInfo("postgres"); }

// Holds one TRelata result and one raw libpq result of the same query, each run after the same
// datestyle setting so date and timestamp text match. PGTYPES loads the type table so that TResult
// returns typed values.
struct Session {
    std::shared_ptr<relata::TRelata> conn;
    std::shared_ptr<relata::TResult> res;
    PGconn* raw = nullptr;
    PGresult* rawRes = nullptr;

    Session() {
        conn = relata::TRelata::New();
        // If Connect fails, the constructor returns early with res and the raw results left null,
        // and Ok then reports false.
        if (!conn->Connect(BenchConnInfo())) return;
        conn->Exec("set datestyle to sql, dmy;");
        relata::PGTYPES(conn);
        res = relata::PGUSE(conn, kQuery);
        raw = PQconnectdb(BenchConnInfo().c_str());
        PQclear(PQexec(raw, "set datestyle to sql, dmy;"));
        rawRes = PQexec(raw, kQuery);
    }
    ~Session() {
        relata::PGCLOSE(res);
        PQclear(rawRes);
        PQfinish(raw);
    }
    bool Ok() const { return res && res->rows == 10000 && PQntuples(rawRes) == 10000; }
};

// Built on the first call and shared by both benchmarks, so the query runs once per process rather
// than once per benchmark.
Session& Shared() {
    static Session s;
    return s;
}

void BM_TResultByName(benchmark::State& state) {
    Session& s = Shared();
    if (!s.Ok()) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    relata::TResult& res = *s.res;
    // Each iteration moves to every row with GoTo and reads all ten columns by name. DoNotOptimize
    // keeps each read from being discarded.
    for (auto _ : state) {
        for (long r = 0; r < res.rows; ++r) {
            res.GoTo(r);
            for (const char* name : kNames) benchmark::DoNotOptimize(res.Get(name));
        }
    }
    // 10,000 rows times 10 columns gives 100,000 cell reads per iteration.
    state.SetItemsProcessed(state.iterations() * 100000);
}

// The same reads by hand: column numbers found once, each cell converted to what the
// program works with (number, date, logical, text, time stamp text).
void BM_RawLibpq(benchmark::State& state) {
    Session& s = Shared();
    if (!s.Ok()) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    PGresult* res = s.rawRes;
    std::array<int, 10> col{};
    // Column numbers are looked up once, outside the timed loop. This is the cost the by-name
    // TResult path pays on every read.
    for (std::size_t i = 0; i < kNames.size(); ++i) col[i] = PQfnumber(res, kNames[i]);
    const int rows = PQntuples(res);
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r) {
            benchmark::DoNotOptimize(rt::ParseNumber(PQgetvalue(res, r, col[0])));
            benchmark::DoNotOptimize(rt::ParseNumber(PQgetvalue(res, r, col[1])));
            benchmark::DoNotOptimize(std::string(PQgetvalue(res, r, col[2])));
            benchmark::DoNotOptimize(rt::Date::Parse(PQgetvalue(res, r, col[3])));
            // Under this text format a true logical value begins with 't'.
            benchmark::DoNotOptimize(PQgetvalue(res, r, col[4])[0] == 't');
            // Keeps the first 19 characters, the date and the time to whole seconds, and turns
            // slashes into dots. This matches the "17.12.2016 10:23:54" form TResult gives
            // timestamps.
            std::string ts = std::string(PQgetvalue(res, r, col[5])).substr(0, 19);
            std::replace(ts.begin(), ts.end(), '/', '.');
            benchmark::DoNotOptimize(ts);
            benchmark::DoNotOptimize(std::string(PQgetvalue(res, r, col[6])));
            benchmark::DoNotOptimize(rt::ParseNumber(PQgetvalue(res, r, col[7])));
            benchmark::DoNotOptimize(rt::ParseNumber(PQgetvalue(res, r, col[8])));
            benchmark::DoNotOptimize(std::string(PQgetvalue(res, r, col[9])));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_TResultByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibpq)->Unit(benchmark::kMillisecond);

}  // namespace
