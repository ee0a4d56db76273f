// How many of a document's first lines a receipt left open on the device holds, from the
// device's total and, where it tells it, its line count.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpheldlines.h"

namespace {

std::vector<rt::Money> Para(const std::vector<long long>& amounts) {
    std::vector<rt::Money> out;
    for (long long a : amounts) out.push_back(rt::Money::FromPara(a));
    return out;
}

TEST(FpHeldLines, OnlyOneBeginningOfTheDocumentCounts) {
    constexpr std::optional<std::size_t> kNotOurs;
    struct Case {
        const char* name;
        std::vector<long long> amounts;
        long long total;
        int count;
        std::optional<std::size_t> held;
    } cases[] = {
        {"first line by amount", {9050, 7000, 3300}, 9050, -1, 1},
        {"two lines by amount", {9050, 7000, 3300}, 16050, -1, 2},
        {"no line yet", {9050, 7000, 3300}, 0, -1, 0},
        {"every line", {9050, 7000, 3300}, 19350, -1, 3},
        {"a total no beginning gives", {9050, 7000, 3300}, 7000, -1, kNotOurs},
        {"more than the document", {9050, 7000, 3300}, 20000, -1, kNotOurs},
        {"equal prices, amount alone", {500, 500, 500}, 1000, -1, 2},
        {"a line of 0, amount alone", {500, 0, 700}, 500, -1, kNotOurs},
        {"a line of 0, past it", {500, 0, 700}, 1200, -1, 3},
        {"a line taken back, amount alone", {500, -500, 700}, 0, -1, kNotOurs},
        {"a line of 0, the count tells", {500, 0, 700}, 500, 2, 2},
        {"count and total agree", {9050, 7000, 3300}, 16050, 2, 2},
        {"count and total differ", {9050, 7000, 3300}, 16050, 1, kNotOurs},
        {"more lines than the document", {9050, 7000, 3300}, 19350, 4, kNotOurs},
        {"empty document, empty receipt", {}, 0, -1, 0},
        {"empty document, a receipt with lines", {}, 500, -1, kNotOurs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::FpHeldLines(Para(c.amounts), rt::Money::FromPara(c.total), c.count), c.held)
            << c.name;
}

TEST(FpHeldLines, LinesArePricedAsTheDeviceDoes) {
    std::vector<vido::FpLine> lines(2);
    lines[0].kol = 2;
    lines[0].cena = rt::Money::FromPara(4525);
    lines[1].kol = 0.5;
    lines[1].cena = rt::Money::FromPara(6600);
    EXPECT_EQ(vido::FpLineAmounts(lines), Para({9050, 3300}));
}

}  // namespace
