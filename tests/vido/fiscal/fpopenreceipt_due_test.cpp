// Whose is the receipt a device holds open when the device tells only what is still due on
// it: the one pair of a beginning of the sent commands and a beginning of the recorded
// payment parts whose difference the due is, and which parts it took and which are to go.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/money.h"
#include "vido/fiscal/fpopenreceipt.h"

namespace {

using rt::Money;
using vido::FpAckedLine;
using vido::FpPaidPart;

const FpAckedLine kKafa{1, 2, Money::FromPara(4525), 0};
const FpAckedLine kSok{2, 1, Money::FromPara(7000), 1};
const FpAckedLine kSir{3, 0.5, Money::FromPara(6600), 2};
const FpPaidPart kCash100{FpPaidPart::Cash, Money::FromPara(10000)};
const FpPaidPart kCard{FpPaidPart::Card, Money::FromPara(9350)};
const FpPaidPart kCash9050{FpPaidPart::Cash, Money::FromPara(9050)};

TEST(FpOwnOpenReceiptByDue, TheDueTellsTheLinesHeldAndThePartsTaken) {
    struct Case {
        const char* name;
        bool opened;
        std::size_t sent;  // of the three sale commands
        std::vector<FpPaidPart> parts;
        long long due;
        std::optional<std::size_t> held;  // nothing: not the sale's
        std::size_t taken = 0;            // parts the device took
    } cases[] = {
        {"lines 1-2, nothing paid", true, 3, {}, 16050, 2},
        {"opened, no line yet", true, 1, {}, 0, 0},
        {"every line, payment not heard", true, 3, {kCash100, kCard}, 19350, 3, 0},
        {"the cash part taken, the card to go", true, 3, {kCash100, kCard}, 9350, 3, 1},
        // The beginning closed in cash after a forgotten article, the close unanswered.
        {"the beginning's cash recorded, not heard", true, 2, {kCash9050}, 9050, 1, 0},
        {"no opening recorded", false, 3, {}, 16050, std::nullopt},
        {"a due no pair comes to", true, 3, {kCash100, kCard}, 5000, std::nullopt},
    };
    const std::vector<FpAckedLine> sale = {kKafa, kSok, kSir};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::PendingReceipt note;
        note.opened = c.opened;
        note.sent.assign(sale.begin(), sale.begin() + long(c.sent));
        const auto own = vido::FpOwnOpenReceiptByDue(note, c.parts, sale, Money::FromPara(c.due));
        ASSERT_EQ(own.has_value(), c.held.has_value());
        if (!own) continue;
        EXPECT_EQ(own->held, *c.held);
        EXPECT_EQ(own->taken,
                  std::vector<FpPaidPart>(c.parts.begin(), c.parts.begin() + long(c.taken)));
        EXPECT_EQ(own->left,
                  std::vector<FpPaidPart>(c.parts.begin() + long(c.taken), c.parts.end()));
    }
}

// Two pairs come to the same due: the figures cannot tell how much the receipt holds.
TEST(FpOwnOpenReceiptByDue, TwoPairsOfTheSameDueTellNothing) {
    const FpAckedLine a{1, 1, Money::FromPara(10000), 0};
    const FpAckedLine b{2, 1, Money::FromPara(10000), 1};
    vido::PendingReceipt note;
    note.opened = true;
    note.sent = {a, b};
    EXPECT_FALSE(vido::FpOwnOpenReceiptByDue(note, {kCash100}, {a, b}, Money::FromPara(10000)));
}

}  // namespace
