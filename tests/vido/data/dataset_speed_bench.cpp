// Data sets against the machine: each measure runs our code and its raw baseline (the
// client library, or a plain loop over typed vectors of the same data) in the same
// iteration and reports both times and their ratio, so one run gives the whole table.
//
// The set: 500,000 rows x 10 columns (3 texts, 3 numeric(12,2), 2 int4, 2 dates, about
// 96 bytes of cell text per row); growth compares 50,000 with 500,000 rows.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/collate.h"
#include "runtime/date.h"
#include "runtime/number.h"
#include "runtime/value.h"
#include "tests/support/benchdb.h"
#include "tests/support/dbtest.h"
#include "vido/data/thash.h"

namespace {

constexpr long kRows = 500000;

std::string Query(long rows) {
    return "select i::int4 as id, lpad(i::text, 13, '0')::varchar(13) as sifra,"
           " 'Artikal broj ' || i || ' pakovanje' as naziv, 'komad'::varchar(5) as jm,"
           " (i % 997 * 1.25)::numeric(12,2) as cena, (i % 89 / 8.0)::numeric(12,2) as kol,"
           " (i * 0.37)::numeric(12,2) as iznos, (i % 50)::int4 as grupa,"
           " (date '2020-01-01' + (i::int8 * 7919 % 3650)::int) as datum,"
           " (date '2024-01-01' + i % 365) as rok"
           " from generate_series(1, " +
           std::to_string(rows) + ") i";
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

bool Ready(benchmark::State& state) {
    if (vt::BenchConnection()->Connected() && PQstatus(vt::BenchRawConnection()) == CONNECTION_OK)
        return true;
    state.SkipWithError("no database (run with the test cluster's environment)");
    return false;
}

// Resident-set high-water mark since the last reset, in bytes.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakAbove(long baseKb) { return double(StatusKb("VmHWM:") - baseKb) * 1024.0; }

// Ours against the baseline: times summed over the iterations, reported per iteration.
struct Pair {
    double ours = 0, raw = 0;
    void Report(benchmark::State& state, double target) const {
        const double n = double(state.iterations());
        state.counters["ours_ms"] = ours / n * 1e3;
        state.counters["raw_ms"] = raw / n * 1e3;
        state.counters["ratio"] = raw > 0 ? ours / raw : 0;
        state.counters["target"] = target;
    }
};

// The raw side's cells as typed vectors, read once from the client library.
struct Typed {
    std::vector<double> id, cena, kol;
    std::vector<std::int32_t> datum;
    std::vector<std::string> naziv;
};

Typed& Columns() {
    static Typed t = [] {
        Typed out;
        PGresult* res = PQexec(vt::BenchRawConnection(), Query(kRows).c_str());
        const int rows = PQntuples(res);
        for (int r = 0; r < rows; ++r) {
            out.id.push_back(rt::ParseNumber(PQgetvalue(res, r, 0)).value());
            out.naziv.emplace_back(PQgetvalue(res, r, 2));
            out.cena.push_back(rt::ParseNumber(PQgetvalue(res, r, 4)).value());
            out.kol.push_back(rt::ParseNumber(PQgetvalue(res, r, 5)).value());
            out.datum.push_back(rt::Date::Parse(PQgetvalue(res, r, 8)).DayNumber());
        }
        PQclear(res);
        return out;
    }();
    return t;
}

// One loaded set shared by the measures that do not load.
std::shared_ptr<relata::TPgTable> Loaded() {
    static std::shared_ptr<relata::TPgTable> t = [] {
        auto s = relata::TPgTable::New(vt::BenchConnection(), Query(kRows));
        s->Create();
        return s;
    }();
    return t;
}

// Each side of a scan behind a call of its own, so an instruction count (valgrind
// --tool=callgrind, inclusive cost of these functions) tells the two sides apart: the
// first scan after a change (it makes the typed copy of its column), the scans after it,
// the baseline.
template <class Ours>
[[gnu::noipa]] void OursFirst(Ours& ours, relata::TPgTable& t) {
    ours(t);
}
template <class Ours>
[[gnu::noipa]] void OursAgain(Ours& ours, relata::TPgTable& t) {
    ours(t);
}
template <class Raw>
[[gnu::noipa]] void Baseline(Raw& raw) {
    raw();
}

// The scans run over the rows in the order they came in, as the typed baseline does. The
// first scan after a change pays for the typed copy of its column (first_ms, first_ratio);
// the iterations measure the scans after it. One more pass after sorting on a date column
// (a change: the copy is made again) shows the rows scattered in memory.
template <class Ours, class Raw>
void ScanPair(benchmark::State& state, double target, Ours ours, Raw raw) {
    auto t = Loaded();
    t->IndexOn("RecId", "asc");
    auto t0 = Clock::now();
    OursFirst(ours, *t);
    const double first = Since(t0);
    Pair p;
    for (auto _ : state) {
        t0 = Clock::now();
        OursAgain(ours, *t);
        p.ours += Since(t0);
        t0 = Clock::now();
        Baseline(raw);
        p.raw += Since(t0);
    }
    p.Report(state, target);
    const double rawEach = p.raw / double(state.iterations());
    state.counters["first_ms"] = first * 1e3;
    state.counters["first_ratio"] = rawEach > 0 ? first / rawEach : 0;
    t->IndexOn("datum", "asc");
    t0 = Clock::now();
    OursFirst(ours, *t);
    state.counters["ours_scattered_first_ms"] = Since(t0) * 1e3;
    t0 = Clock::now();
    OursAgain(ours, *t);
    state.counters["ours_scattered_ms"] = Since(t0) * 1e3;
    t->IndexOn("RecId", "asc");
}

// --- the value -------------------------------------------------------------------------

void BM_ValueSize(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sizeof(rt::Value));
    state.counters["bytes"] = double(sizeof(rt::Value));
    state.counters["target"] = 16;
}

// --- loading ---------------------------------------------------------------------------

// Create against the client library's own query plus a copy of every cell into vectors of
// texts, each from sending the query to the last row built. Create builds its rows while
// they arrive, so the time the rows took to arrive (the bare PQexec, exec_ms) can no longer
// be taken off its side alone: both sides are compared whole.
void BM_Create(benchmark::State& state) {
    if (!Ready(state)) return;
    const long rows = state.range(0);
    const std::string sql = Query(rows);
    Pair p;
    double arrive = 0, create = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        PGresult* res = PQexec(vt::BenchRawConnection(), sql.c_str());
        const double exec = Since(t0);
        t0 = Clock::now();
        const int n = PQntuples(res), cols = PQnfields(res);
        {
            std::vector<std::vector<std::string>> data(static_cast<std::size_t>(n));
            for (int r = 0; r < n; ++r) {
                auto& row = data[std::size_t(r)];
                row.reserve(std::size_t(cols));
                for (int c = 0; c < cols; ++c)
                    row.emplace_back(PQgetvalue(res, r, c), std::size_t(PQgetlength(res, r, c)));
            }
            benchmark::DoNotOptimize(data.data());
            p.raw += exec + Since(t0);
        }
        PQclear(res);

        t0 = Clock::now();
        auto t = relata::TPgTable::New(vt::BenchConnection(), sql);
        t->Create();
        const double ours = Since(t0);
        if (t->RowCount() != rows) state.SkipWithError("query gave no rows");
        t.reset();
        arrive += exec;
        create += ours;
        p.ours += ours;
    }
    p.Report(state, 1.5);
    const double it = double(state.iterations());
    state.counters["exec_ms"] = arrive / it * 1e3;
    state.counters["create_ms"] = create / it * 1e3;
    state.counters["create_ns_row"] = create / it / double(rows) * 1e9;
}

// Heap held by a loaded set and the peak while loading, against the client library's
// result for the same query and the bare text of its cells.
void BM_Memory(benchmark::State& state) {
    if (!Ready(state)) return;
    const long rows = state.range(0);
    const std::string sql = Query(rows);
    double setBytes = 0, resultBytes = 0, textBytes = 0, peakSet = 0, peakResult = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::size_t before = vt::HeapInUse();
        long baseKb = StatusKb("VmRSS:");
        ResetPeak();
        PGresult* res = PQexec(vt::BenchRawConnection(), sql.c_str());
        peakResult = PeakAbove(baseKb);
        resultBytes = double(vt::HeapInUse() - before);
        textBytes = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c) textBytes += PQgetlength(res, r, c);
        PQclear(res);

        malloc_trim(0);
        before = vt::HeapInUse();
        baseKb = StatusKb("VmRSS:");
        ResetPeak();
        auto t = relata::TPgTable::New(vt::BenchConnection(), sql);
        t->Create();
        peakSet = PeakAbove(baseKb);
        setBytes = double(vt::HeapInUse() - before);
        benchmark::DoNotOptimize(t->RowCount());
    }
    const double n = double(rows);
    state.counters["set_B_row"] = setBytes / n;
    state.counters["result_B_row"] = resultBytes / n;
    state.counters["text_B_row"] = textBytes / n;
    state.counters["set/result"] = setBytes / resultBytes;
    state.counters["set/text"] = setBytes / textBytes;
    state.counters["peak/result"] = peakResult > 0 ? peakSet / peakResult : 0;
    state.counters["target_set/result"] = 1.1;
    state.counters["target_peak/result"] = 1.5;
}

// Growth: time and heap per row at 50,000 and at 500,000 rows.
void BM_Growth(benchmark::State& state) {
    if (!Ready(state)) return;
    double ns[2] = {0, 0}, bytes[2] = {0, 0};
    const long sizes[2] = {50000, 500000};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            malloc_trim(0);
            const std::size_t before = vt::HeapInUse();
            const auto t0 = Clock::now();
            auto t = relata::TPgTable::New(vt::BenchConnection(), Query(sizes[k]));
            t->Create();
            ns[k] += Since(t0) / double(sizes[k]) * 1e9;
            bytes[k] += double(vt::HeapInUse() - before) / double(sizes[k]);
        }
    }
    const double it = double(state.iterations());
    state.counters["ns_row_50k"] = ns[0] / it;
    state.counters["ns_row_500k"] = ns[1] / it;
    state.counters["B_row_50k"] = bytes[0] / it;
    state.counters["B_row_500k"] = bytes[1] / it;
    state.counters["time_growth"] = ns[1] / ns[0];
    state.counters["bytes_growth"] = bytes[1] / bytes[0];
    state.counters["target"] = 1.15;
}

// --- index, seek, sums -----------------------------------------------------------------

// IndexOn against an index array sorted over the same column held typed (texts through
// their collation keys, made inside the timing as IndexOn must).
template <class MakeKeys>
void IndexPair(benchmark::State& state, const char* column, MakeKeys makeKeys) {
    if (!Ready(state)) return;
    auto t = Loaded();
    Columns();
    Pair p;
    for (auto _ : state) {
        t->IndexOn("RecId", "asc");
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(t->IndexOn(column, "asc"));
        p.ours += Since(t0);

        t0 = Clock::now();
        auto keys = makeKeys();
        std::vector<std::uint32_t> order(keys.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
        p.raw += Since(t0);
    }
    t->IndexOn("RecId", "asc");
    p.Report(state, 2.0);
}

void BM_IndexOnText(benchmark::State& state) {
    IndexPair(state, "naziv", [] {
        std::vector<std::string> keys;
        keys.reserve(Columns().naziv.size());
        for (const auto& s : Columns().naziv) keys.push_back(rt::CollationKey(s));
        return keys;
    });
}
void BM_IndexOnNumber(benchmark::State& state) {
    IndexPair(state, "cena", [] { return Columns().cena; });
}
void BM_IndexOnDate(benchmark::State& state) {
    IndexPair(state, "datum", [] { return Columns().datum; });
}

void BM_SeekLast(benchmark::State& state) {
    if (!Ready(state)) return;
    const Typed& c = Columns();
    auto t = Loaded();
    t->IndexOn("RecId", "asc");
    const long idCol = t->ColPos("id");
    const double rawWanted = c.id.back();
    ScanPair(
        state, 3.0,
        [&](relata::TPgTable& set) {
            // The value in the last row of the present order: every row is looked at.
            const rt::Value wanted = set.Cell(set.RowCount(), idCol);
            set.Idx = idCol;
            if (!set.Seek(wanted)) state.SkipWithError("not found");
        },
        [&] { benchmark::DoNotOptimize(std::find(c.id.begin(), c.id.end(), rawWanted)); });
    t->Idx = 1;
}

void BM_SumColumn(benchmark::State& state) {
    if (!Ready(state)) return;
    const Typed& c = Columns();
    ScanPair(
        state, 4.0, [](relata::TPgTable& set) { benchmark::DoNotOptimize(set.Sum("::cena")); },
        [&] {
            double sum = 0;
            for (double v : c.cena) sum += v;
            benchmark::DoNotOptimize(sum);
        });
}

void BM_SumTwoWhere(benchmark::State& state) {
    if (!Ready(state)) return;
    const Typed& c = Columns();
    const rt::Value exprs = rt::Value::List({"::cena AS cena", "::kol"});
    ScanPair(
        state, 8.0,
        [&](relata::TPgTable& set) { benchmark::DoNotOptimize(set.Sum(exprs, "::kol > 5")); },
        [&] {
            double a = 0, b = 0;
            for (std::size_t i = 0; i < c.kol.size(); ++i) {
                if (c.kol[i] > 5) {
                    a += c.cena[i];
                    b += c.kol[i];
                }
            }
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
        });
}

// --- the in-memory table ---------------------------------------------------------------

struct PlainRow {
    std::string naziv;
    double cena, kol;
    rt::Date datum;
};

void BM_THashAppend(benchmark::State& state) {
    const std::size_t rows = 1000000;
    std::vector<std::string> texts(rows);
    for (std::size_t i = 0; i < rows; ++i) texts[i] = "Artikal broj " + std::to_string(i);
    const rt::Date day = rt::Date::FromYmd(2024, 5, 1);
    Pair p;
    double oursBytes = 0, rawBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::size_t before = vt::HeapInUse();
        auto t0 = Clock::now();
        {
            auto h = vido::THash::New(rt::Value::List({
                rt::Value::List({"NAZIV", "C", 30, 0}),
                rt::Value::List({"CENA", "N", 12, 2}),
                rt::Value::List({"KOL", "N", 12, 3}),
                rt::Value::List({"DATUM", "D", 8, 0}),
            }));
            h->Create();
            const rt::Value names = rt::Value::List({"Naziv", "Cena", "Kol", "Datum"});
            rt::Value values = rt::Value::NewArray(4);
            for (std::size_t i = 0; i < rows; ++i) {
                values.Set(1, texts[i]);
                values.Set(2, rt::Value::Num(double(i % 997) * 1.25, 2));
                values.Set(3, rt::Value::Num(double(i % 89), 3));
                values.Set(4, day + int(i % 365));
                h->Append(names, values);
            }
            p.ours += Since(t0);
            oursBytes += double(vt::HeapInUse() - before) / double(rows);
        }
        malloc_trim(0);
        before = vt::HeapInUse();
        t0 = Clock::now();
        {
            std::vector<PlainRow> plain;
            for (std::size_t i = 0; i < rows; ++i)
                plain.push_back(
                    {texts[i], double(i % 997) * 1.25, double(i % 89), day + int(i % 365)});
            benchmark::DoNotOptimize(plain.data());
            p.raw += Since(t0);
            rawBytes += double(vt::HeapInUse() - before) / double(rows);
        }
    }
    p.Report(state, 2.0);
    state.counters["ours_B_row"] = oursBytes / double(state.iterations());
    state.counters["raw_B_row"] = rawBytes / double(state.iterations());
}

// --- reading a result by column name ---------------------------------------------------

void BM_TResultByName(benchmark::State& state) {
    if (!Ready(state)) return;
    const long rows = 50000;
    const std::string sql = Query(rows);
    auto res = relata::PGUSE(vt::BenchConnection(), sql);
    PGresult* raw = PQexec(vt::BenchRawConnection(), sql.c_str());
    static const char* names[] = {"id",  "sifra", "naziv", "jm",    "cena",
                                  "kol", "iznos", "grupa", "datum", "rok"};
    Pair p;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (long r = 0; r < rows; ++r) {
            res->GoTo(r);
            for (const char* name : names) benchmark::DoNotOptimize(res->Get(name));
        }
        p.ours += Since(t0);

        // The same cells by hand: columns found once, each cell made the value the program
        // works with.
        t0 = Clock::now();
        int col[10];
        for (int i = 0; i < 10; ++i) col[i] = PQfnumber(raw, names[i]);
        for (int r = 0; r < int(rows); ++r) {
            for (int i : {0, 4, 5, 6, 7})
                benchmark::DoNotOptimize(rt::ParseNumber(PQgetvalue(raw, r, col[i])));
            for (int i : {1, 2, 3})
                benchmark::DoNotOptimize(rt::Value(std::string_view(
                    PQgetvalue(raw, r, col[i]), std::size_t(PQgetlength(raw, r, col[i])))));
            for (int i : {8, 9})
                benchmark::DoNotOptimize(rt::Date::Parse(PQgetvalue(raw, r, col[i])));
        }
        p.raw += Since(t0);
    }
    relata::PGCLOSE(res);
    PQclear(raw);
    p.Report(state, 1.2);
    state.counters["ours_ns_cell"] = p.ours / double(state.iterations()) / double(rows * 10) * 1e9;
    state.counters["raw_ns_cell"] = p.raw / double(state.iterations()) / double(rows * 10) * 1e9;
}

BENCHMARK(BM_ValueSize)->Iterations(1);
BENCHMARK(BM_Create)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Memory)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Growth)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IndexOnText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexOnNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexOnDate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeekLast)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SumColumn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SumTwoWhere)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_THashAppend)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TResultByName)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
