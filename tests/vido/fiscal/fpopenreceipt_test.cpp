// Whose is the receipt the device holds open, from the note alone: its opening recorded, its
// lines a beginning of the sent ones, and what the device holds paid a beginning of the
// recorded payment parts (cash over the amount being change).
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpopenreceipt.h"

namespace {

using vido::FpAckedLine;
using vido::FpPaidPart;

// Shorthand so the table rows can give every amount in para; P(4525) is the Money of 4525 para.
rt::Money P(long long para) { return rt::Money::FromPara(para); }

// The two sale lines: kKafa comes to 9050 para (2 × 4525) and kSok to 7000, so a total of 9050
// means only the first line is held and 16050 means both.
const FpAckedLine kKafa{1, 2, P(4525), 0};
const FpAckedLine kSok{2, 1, P(7000), 1};
// kCard (6050) and kCash (10000) together come to exactly the 16050 of both lines, while kTender
// is one cash part far above that total, the part whose excess the device may count as change.
const FpPaidPart kCard{FpPaidPart::Card, P(6050)};
const FpPaidPart kCash{FpPaidPart::Cash, P(10000)};
const FpPaidPart kTender{FpPaidPart::Cash, P(100000)};

TEST(FpOwnOpenReceipt, TheNoteTellsTheLinesAndThePartsTheDeviceTook) {
    struct Case {
        const char* name;
        bool opened;
        std::vector<FpAckedLine> sent;
        std::vector<FpPaidPart> parts;
        long long total, paid;
        bool own;
        std::size_t held, taken, left;
    };
    // Rows with own false carry zeros for held, taken and left, which the loop never checks.
    // Traced: "the card taken" reports 6050 paid, the first recorded part alone, so one part is
    // taken and one left. "another sale's lines" gives a total of 7000, which no beginning of the
    // sent {kKafa} comes to, so the receipt is not this sale's.
    const Case cases[] = {
        {"empty, opened by this sale", true, {}, {}, 0, 0, true, 0, 0, 0},
        {"empty, its opening not recorded", false, {}, {}, 0, 0, false, 0, 0, 0},
        {"one line held", true, {kKafa, kSok}, {}, 9050, 0, true, 1, 0, 0},
        {"another sale's lines", true, {kKafa}, {}, 7000, 0, false, 0, 0, 0},
        {"payment recorded, none taken",
         true,
         {kKafa, kSok},
         {kCard, kCash},
         16050,
         0,
         true,
         2,
         0,
         2},
        {"the card taken", true, {kKafa, kSok}, {kCard, kCash}, 16050, 6050, true, 2, 1, 1},
        {"every part taken", true, {kKafa, kSok}, {kCard, kCash}, 16050, 16050, true, 2, 2, 0},
        {"the tender reported, change and all",
         true,
         {kKafa, kSok},
         {kTender},
         16050,
         100000,
         true,
         2,
         1,
         0},
        {"the tender counted at the amount",
         true,
         {kKafa, kSok},
         {kTender},
         16050,
         16050,
         true,
         2,
         1,
         0},
        {"a card over the amount is no change",
         true,
         {kKafa, kSok},
         {{FpPaidPart::Card, P(20000)}},
         16050,
         16050,
         false,
         0,
         0,
         0},
        {"paid what no parts come to",
         true,
         {kKafa, kSok},
         {kCard, kCash},
         16050,
         5000,
         false,
         0,
         0,
         0},
        {"paid with nothing recorded", true, {kKafa, kSok}, {}, 16050, 5000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::PendingReceipt note;
        note.opened = c.opened;
        note.sent = c.sent;
        const std::optional<vido::FpOwnReceipt> own =
            vido::FpOwnOpenReceipt(note, c.parts, {kKafa, kSok}, P(c.total), -1, P(c.paid));
        ASSERT_EQ(own.has_value(), c.own);
        if (!own) continue;
        EXPECT_EQ(own->held, c.held);
        EXPECT_EQ(own->taken.size(), c.taken);
        EXPECT_EQ(own->left.size(), c.left);
        // Taken and left must together account for every recorded part, split at one point.
        EXPECT_EQ(own->taken.size() + own->left.size(), c.parts.size());
    }
}

}  // namespace
