// What the receipt outcome writes into the payment record, and the bounded asking after a
// close whose answer was lost.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpreceiptoutcome.h"

namespace {

using rt::Money;
using vido::FpReceiptOutcome;

Money P(long long para) { return Money::FromPara(para); }

// Taken lists what the device took in the order cash, cheque, card, as the rows' case names show,
// followed by a flag; rest is what is still due.
struct Case {
    const char* name;
    long long got, cek, kre, rac;  // the record as given, para
    FpReceiptOutcome::Taken taken;
    long long rest;
    std::string after;  // "Got Cek Kre Rac Upl Pov"
};

// Traced: "card refused, paid in cash" takes nothing and has 31000 left, so Kre 41000 becomes 0
// and Got, Upl 31000, Pov 0. "cash tendered above the amount" takes 100000 cash against Izn 31000,
// so Pov is 69000. "all taken: untouched" leaves Upl and Pov unset. "transfer gone whole as
// cheque" keeps Rac 31000 and Cek 0 though the device reported a cheque.
TEST(FpReceiptOutcome, RecordSaysWhatTheDeviceTook) {
    const Case cases[] = {
        {"all taken: untouched", 50000, 0, 0, 0, {P(50000), {}, {}, true}, 0, "50000 0 0 0 - -"},
        {"card refused, paid in cash", 0, 0, 41000, 0, {}, 31000, "31000 0 0 0 31000 0"},
        {"cash part, card refused",
         10000,
         0,
         21000,
         0,
         {P(10000), {}, {}, false},
         21000,
         "31000 0 0 0 31000 0"},
        {"cheque kept, rest in cash",
         0,
         30000,
         0,
         0,
         {{}, P(30000), {}, false},
         1000,
         "1000 30000 0 0 31000 0"},
        {"transfer gone whole as cheque: the split stays",
         0,
         0,
         0,
         31000,
         {{}, P(31000), {}, false},
         0,
         "0 0 0 31000 31000 0"},
        // A receipt resumed: the record is the cashier's new one, the parts the device's.
        {"resumed: cash taken before",
         31000,
         0,
         0,
         0,
         {P(31000), {}, {}, false},
         0,
         "31000 0 0 0 31000 0"},
        {"resumed: card taken before stays card, the rest in cash",
         50000,
         0,
         0,
         0,
         {P(10000), {}, P(21000), false},
         0,
         "10000 0 21000 0 31000 0"},
        {"resumed: cheque taken before, the record had none",
         50000,
         0,
         0,
         0,
         {{}, P(11000), {}, false},
         20000,
         "20000 11000 0 0 31000 0"},
        {"cash tendered above the amount is change",
         31000,
         0,
         0,
         0,
         {P(100000), {}, {}, false},
         0,
         "100000 0 0 0 100000 69000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::TType pay;
        // Izn is 31000 para in every row, the amount each case's figures are measured against.
        pay.SetNoIVar("Izn", P(31000).ToNumber());
        pay.SetNoIVar("Got", P(c.got).ToNumber());
        pay.SetNoIVar("Cek", P(c.cek).ToNumber());
        pay.SetNoIVar("Kre", P(c.kre).ToNumber());
        pay.SetNoIVar("Rac", P(c.rac).ToNumber());
        FpReceiptOutcome::Record(pay, c.taken, P(c.rest));
        std::string after;
        // A field holding no number prints as "-", as Upl and Pov do when the record is left
        // untouched.
        for (const char* name : {"Got", "Cek", "Kre", "Rac", "Upl", "Pov"}) {
            rt::Value v = pay.Get(name);
            after += (after.empty() ? "" : " ") +
                     (v.IsNumber() ? std::to_string(Money::FromValue(v).Para()) : "-");
        }
        EXPECT_EQ(after, c.after);
    }
}

// The parts left come back unchanged when they meet the due, with cash above it counted as change;
// a due of zero or below gives nothing; otherwise one cash part of the whole due replaces them.
// Traced: {card 9350} against 19350 falls short, so cash 19350 comes back; a card of 20000 is
// above 19350 and is replaced the same way.
TEST(FpReceiptOutcome, StillToPayIsWhatTheRecordLeftOrTheDueInCash) {
    using Part = vido::FpPaidPart;
    const Part card{Part::Card, P(9350)}, cash{Part::Cash, P(10000)}, big{Part::Cash, P(100000)};
    struct Still {
        const char* name;
        std::vector<Part> left;
        long long due;
        std::vector<Part> expected;
    };
    const Still cases[] = {
        {"the parts left come to the due", {cash}, 10000, {cash}},
        {"card and cash left", {card, cash}, 19350, {card, cash}},
        {"cash over the due: change", {big}, 19350, {big}},
        {"nothing due", {cash}, 0, {}},
        {"overpaid: nothing due", {}, -5000, {}},
        {"the parts no longer come to it: the due in cash",
         {card},
         19350,
         {{Part::Cash, P(19350)}}},
        {"a card above the due would be refused",
         {{Part::Card, P(20000)}},
         19350,
         {{Part::Cash, P(19350)}}},
        {"none left, yet due", {}, 500, {{Part::Cash, P(500)}}},
    };
    for (const Still& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FpReceiptOutcome::StillToPay(c.left, P(c.due)), c.expected);
    }
}

TEST(FpReceiptOutcome, ClosedAfterAllAsksABoundedNumberOfTimes) {
    struct Ask {
        // Each answer is "still open": false closes, true is open, nullopt is no answer.
        std::vector<std::optional<bool>> answers;  // "still open" per ask
        bool closed, lost;
        int asked;
    };
    // Traced: one false is closed after one ask; one true is open, not lost, after one ask;
    // nullopt then false is closed after two; two nullopts with the limit 2 end not closed and
    // lost, the third answer never read.
    const Ask asks[] = {
        {{false}, true, false, 1},
        {{true}, false, false, 1},
        {{std::nullopt, false}, true, false, 2},
        {{std::nullopt, std::nullopt, false}, false, true, 2},
    };
    for (const Ask& a : asks) {
        int asked = 0;
        bool lost = false;
        const bool closed = FpReceiptOutcome::ClosedAfterAll(
            [&] { return a.answers[std::size_t(asked++)]; }, 2, &lost);
        EXPECT_EQ(closed, a.closed);
        EXPECT_EQ(lost, a.lost);
        EXPECT_EQ(asked, a.asked);
    }
}

}  // namespace
