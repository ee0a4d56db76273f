// How many of a document's first lines a receipt left open on the device holds: the lines
// its note recorded as acknowledged, while the document begins with them and the device's
// total and count are theirs.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpheldlines.h"

namespace {

using vido::FpAckedLine;

const FpAckedLine kMleko{7, 1, rt::Money::FromPara(12000)};
const FpAckedLine kJaja{8, 1, rt::Money::FromPara(31000)};
const FpAckedLine kSok{10, 1, rt::Money::FromPara(12000)};
const FpAckedLine kHleb{9, 2, rt::Money::FromPara(4500)};
const FpAckedLine kFree{11, 1, rt::Money()};

TEST(FpHeldLines, OnlyTheAcknowledgedBeginningConfirmedByTheDeviceCounts) {
    constexpr std::optional<std::size_t> kNotOurs;
    struct Case {
        const char* name;
        std::vector<FpAckedLine> acked, sale;
        long long total;
        int count;
        std::optional<std::size_t> held;
    } cases[] = {
        {"first line", {kMleko}, {kMleko, kJaja}, 12000, -1, 1},
        {"first line, counted", {kMleko}, {kMleko, kJaja}, 12000, 1, 1},
        {"nothing yet", {}, {kMleko, kJaja}, 0, 0, 0},
        {"every line", {kMleko, kJaja}, {kMleko, kJaja}, 43000, 2, 2},
        // The same amount no longer tells: the first line was replaced on screen.
        {"line replaced by one of the same amount", {kMleko}, {kSok, kHleb}, 12000, 1, kNotOurs},
        {"line removed", {kMleko}, {kJaja}, 12000, 1, kNotOurs},
        {"device holds more than noted", {kMleko}, {kMleko, kJaja}, 43000, 2, kNotOurs},
        {"device total differs", {kMleko}, {kMleko, kJaja}, 12100, -1, kNotOurs},
        {"device count differs", {kMleko}, {kMleko, kJaja}, 12000, 2, kNotOurs},
        // A line of 0 is told by the note, where the amount alone could not.
        {"a line of 0 noted", {kMleko, kFree}, {kMleko, kFree, kJaja}, 12000, 2, 2},
        {"a line of 0 not noted", {kMleko}, {kMleko, kFree, kJaja}, 12000, 1, 1},
        {"an open receipt without a note", {}, {kMleko}, 12000, 1, kNotOurs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::FpHeldLines(c.acked, c.sale, rt::Money::FromPara(c.total), c.count), c.held)
            << c.name;
}

// Written ahead, the note holds what was sent, the device acknowledged at least the first
// `least` of them: the device's total picks the one beginning it holds.
TEST(FpHeldLines, TheDevicesTotalPicksOneBeginningOfTheSentLines) {
    constexpr std::optional<std::size_t> kNotOurs;
    const FpAckedLine kMlekoBack{7, -1, rt::Money::FromPara(12000)};
    struct Case {
        const char* name;
        std::vector<FpAckedLine> sent, sale;
        std::size_t least;
        long long total;
        int count;
        std::optional<std::size_t> held;
    } cases[] = {
        {"last sent taken, its reply lost",
         {kMleko, kJaja},
         {kMleko, kJaja, kHleb},
         1,
         43000,
         -1,
         2},
        {"last sent not taken", {kMleko, kJaja}, {kMleko, kJaja, kHleb}, 1, 12000, -1, 1},
        {"nothing acknowledged, first taken", {kMleko}, {kMleko, kJaja}, 0, 12000, -1, 1},
        {"nothing acknowledged, nothing taken", {kMleko}, {kMleko, kJaja}, 0, 0, -1, 0},
        // Below what the device acknowledged it cannot hold.
        {"short of the acknowledged", {kMleko, kJaja}, {kMleko, kJaja}, 2, 12000, -1, kNotOurs},
        {"the unacknowledged line changed on screen",
         {kMleko, kJaja},
         {kMleko, kSok},
         1,
         12000,
         -1,
         1},
        {"the unacknowledged line changed, device holds it",
         {kMleko, kJaja},
         {kMleko, kSok},
         1,
         43000,
         -1,
         kNotOurs},
        {"a total no beginning has", {kMleko, kJaja}, {kMleko, kJaja}, 0, 31000, -1, kNotOurs},
        // Two beginnings of one amount: only the device's count tells them apart.
        {"two beginnings of one amount", {kMleko, kFree}, {kMleko, kFree}, 0, 12000, -1, kNotOurs},
        {"two beginnings, counted", {kMleko, kFree}, {kMleko, kFree}, 0, 12000, 2, 2},
        {"back to nothing", {kMleko, kMlekoBack}, {kMleko, kMlekoBack}, 0, 0, -1, kNotOurs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::FpHeldLines(c.sent, c.sale, rt::Money::FromPara(c.total), c.count, c.least),
                  c.held)
            << c.name;
}

TEST(FpHeldLines, LinesAreTakenAsTheDeviceSellsThem) {
    std::vector<vido::FpLine> lines(2);
    lines[0].plu = 7;
    lines[0].kol = 2;
    lines[0].cena = rt::Money::FromPara(4525);
    lines[1].plu = 8;
    lines[1].kol = 0.5;
    lines[1].cena = rt::Money::FromPara(6600);
    const std::vector<FpAckedLine> sale = vido::FpSaleLines(lines);
    ASSERT_EQ(sale.size(), 2u);
    EXPECT_EQ(sale[0], (FpAckedLine{7, 2, rt::Money::FromPara(4525)}));
    EXPECT_EQ(sale[1].Amount(), rt::Money::FromPara(3300));
}

}  // namespace
