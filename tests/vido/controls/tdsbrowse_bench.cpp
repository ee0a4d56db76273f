// The data-set grid over a 100,000-row x 6-column THash: time to the first painted screen
// (grid made, columns built, window shown and painted) and time per append notification
// (the append itself, the inserted row, the cursor moved to it), without a model reset.
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/date.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/thash.h"

namespace {

// Rows in the benchmark data set; the append benchmarks add to it.
constexpr int kRows = 100000;

// The prefix followed by the decimal number, so Code("S", 7) gives "S7".
std::string Code(const char* prefix, long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// Builds and creates a THash of kRows rows over six columns of every kind the grid draws: two
// texts, two numbers with 3 and 2 decimals, a date and a logical.
std::shared_ptr<vido::THash> BigHash() {
    using rt::Value;
    auto st = Value::List({Value::List({"sifra", "C", 10, 0}), Value::List({"naziv", "C", 40, 0}),
                           Value::List({"kolicina", "N", 12, 3}), Value::List({"cena", "N", 12, 2}),
                           Value::List({"datum", "D", 8, 0}), Value::List({"aktivan", "L", 1, 0})});
    auto data = Value::NewArray();
    // Reserving ahead avoids reallocations during the 100,000 push_backs.
    data.Arr()->reserve(kRows);
    const rt::Date d = rt::Date::FromYmd(2024, 1, 1);
    // Values vary with i: quantities cycle through i % 17, dates through 365 days, and every third
    // row is true.
    for (int i = 1; i <= kRows; ++i)
        data.Arr()->push_back(Value::List({Value(Code("S", i)), Value(Code("Artikal broj ", i)),
                                           Value::Num(i % 17 + 0.5, 3), Value::Num(i * 1.25, 2),
                                           Value(d + (i % 365)), Value(i % 3 == 0)}));
    auto h = vido::THash::New(st, data);
    h->Create();
    return h;
}

// A shown window holding one grid, painted once; building it is the measured first screen.
struct Screen {
    QWidget window;
    vido::TDsBrowse* grid = nullptr;
    explicit Screen(std::shared_ptr<vido::THash> h) {
        window.resize(900, 600);
        grid = new vido::TDsBrowse(&window, &window, QPoint(5, 5), QSize(890, 590));
        grid->DataSet = std::move(h);
        // Nil entries leave a column's own width, and the two pictures format the numeric columns.
        grid->ColPictures = rt::Value::List(
            {rt::Value(), rt::Value(), "99,999.999", "9,999,999.99", rt::Value(), rt::Value()});
        grid->Create();
        window.show();
        // repaint paints at once, so the first paint falls inside the constructor's time.
        grid->viewport()->repaint();
    }
};

void BM_GridFirstScreen100k(benchmark::State& state) {
    for (auto _ : state) {
        // Building the data set is paused out of the timing; only the grid's part counts.
        state.PauseTiming();
        auto h = BigHash();
        state.ResumeTiming();
        auto s = std::make_unique<Screen>(std::move(h));
        // Keeps the compiler from dropping the row-count read.
        benchmark::DoNotOptimize(s->grid->Model()->rowCount());
        state.PauseTiming();
        s.reset();  // the window and the data set go away untimed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridFirstScreen100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridAppendNotification(benchmark::State& state) {
    auto h = BigHash();
    Screen s(h);
    // Each append gives only three of the six columns. The reset count taken before the loop shows
    // afterwards whether any append reset the model.
    const rt::Value names = rt::Value::List({"sifra", "naziv", "cena"});
    const int resets = s.grid->Resets();
    long n = 0;
    // Each iteration appends one row, and the grid reacts to it inside the timed loop.
    for (auto _ : state) {
        h->Append(names, rt::Value::List(
                             {rt::Value(Code("N", ++n)), "Novi artikal", rt::Value::Num(9.99, 2)}));
    }
    if (s.grid->Resets() != resets) state.SkipWithError("the append reset the model");
    // After the last append the cursor must sit on the last row. The counter reports the final
    // size: kRows plus the number of iterations, 102,000 with 2000 iterations.
    if (s.grid->CursorRow() != h->RowCount()) state.SkipWithError("cursor not on the new row");
    state.counters["rows"] = double(h->RowCount());
}
BENCHMARK(BM_GridAppendNotification)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same with the grid repainted after each append (what the cashier sees).
void BM_GridAppendAndPaint(benchmark::State& state) {
    auto h = BigHash();
    Screen s(h);
    const rt::Value names = rt::Value::List({"sifra", "naziv"});
    long n = 0;
    for (auto _ : state) {
        h->Append(names, rt::Value::List({rt::Value(Code("N", ++n)), "Novi artikal"}));
        // repaint paints at once, so the cost of drawing after each append is part of the timing.
        s.grid->viewport()->repaint();
    }
}
BENCHMARK(BM_GridAppendAndPaint)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
