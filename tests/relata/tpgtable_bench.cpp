// TPgTable over 50,000 rows x 10 columns: Create against the same result read with the
// client library into vectors of texts, IndexOn, and the memory a loaded set takes
// against the result's own size.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/benchdb.h"
#include "tests/support/dbtest.h"

namespace {

const char* kQuery =
    "select i::int4 as id, lpad(i::text, 13, '0')::char(13) as sifra,"
    " 'Artikal broj ' || i as naziv, 'kom'::char(3) as jm, chr(65 + i % 5)::char(1) as tarifa,"
    " (i % 997 * 1.25)::numeric(12,2) as cena, (i % 89 / 8.0)::numeric(12,3) as kol,"
    " (date '2024-01-01' + i % 365) as datum, (i % 2 = 0) as aktivan,"
    " (i::int8 * 7919 % 50000) as redosled"
    " from generate_series(1, 50000) i";

void BM_TPgTableCreate(benchmark::State& state) {
    auto conn = vt::BenchConnection();
    if (!conn->Connected()) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    for (auto _ : state) {
        auto t = relata::TPgTable::New(conn, kQuery);
        t->Create();
        if (t->RowCount() != 50000) state.SkipWithError("query gave no rows");
        benchmark::DoNotOptimize(t->RowCount());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}

// The reference: the same query, every cell copied into vectors of texts.
void BM_LibpqIntoVectors(benchmark::State& state) {
    PGconn* raw = vt::BenchRawConnection();
    if (PQstatus(raw) != CONNECTION_OK) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    for (auto _ : state) {
        PGresult* res = PQexec(raw, kQuery);
        const int rows = PQntuples(res), cols = PQnfields(res);
        std::vector<std::vector<std::string>> data(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            auto& row = data[std::size_t(r)];
            row.reserve(std::size_t(cols));
            for (int c = 0; c < cols; ++c) row.emplace_back(PQgetvalue(res, r, c));
        }
        PQclear(res);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}

// Sorting by a column whose order differs from the loaded one; the rows go back to the
// query's order (RecId) outside the timing.
void BM_IndexOn(benchmark::State& state, const char* column, const char* direction) {
    auto conn = vt::BenchConnection();
    if (!conn->Connected()) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    auto t = relata::TPgTable::New(conn, kQuery);
    t->Create();
    for (auto _ : state) {
        state.PauseTiming();
        t->IndexOn("RecId", "asc");
        state.ResumeTiming();
        benchmark::DoNotOptimize(t->IndexOn(column, direction));
    }
}

// Memory of a loaded set against the result: the texts of its cells, and what the client
// library's result itself takes; the vectors of the reference for comparison.
void BM_Memory(benchmark::State& state) {
    auto conn = vt::BenchConnection();
    PGconn* raw = vt::BenchRawConnection();
    if (!conn->Connected() || PQstatus(raw) != CONNECTION_OK) {
        state.SkipWithError("no database (run with the test cluster's environment)");
        return;
    }
    double setBytes = 0, resultBytes = 0, textBytes = 0, vectorBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::size_t before = vt::HeapInUse();
        PGresult* res = PQexec(raw, kQuery);
        resultBytes = double(vt::HeapInUse() - before);
        textBytes = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c) textBytes += PQgetlength(res, r, c);
        before = vt::HeapInUse();
        {
            std::vector<std::vector<std::string>> data(static_cast<std::size_t>(PQntuples(res)));
            for (int r = 0; r < PQntuples(res); ++r)
                for (int c = 0; c < PQnfields(res); ++c)
                    data[std::size_t(r)].emplace_back(PQgetvalue(res, r, c));
            vectorBytes = double(vt::HeapInUse() - before);
        }
        PQclear(res);

        malloc_trim(0);
        before = vt::HeapInUse();
        auto t = relata::TPgTable::New(conn, kQuery);
        t->Create();
        setBytes = double(vt::HeapInUse() - before);
        benchmark::DoNotOptimize(t->RowCount());
    }
    state.counters["set_MB"] = setBytes / 1e6;
    state.counters["result_MB"] = resultBytes / 1e6;
    state.counters["cell_text_MB"] = textBytes / 1e6;
    state.counters["vectors_MB"] = vectorBytes / 1e6;
    state.counters["set/result"] = setBytes / resultBytes;
    state.counters["set/text"] = setBytes / textBytes;
}

BENCHMARK(BM_TPgTableCreate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibpqIntoVectors)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_IndexOn, naziv_asc, "naziv", "asc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexOn, cena_des, "cena", "des")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexOn, redosled_asc, "redosled", "asc")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
