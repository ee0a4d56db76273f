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

struct Case {
    const char* name;
    long long got, cek, kre, rac;  // the record as given, para
    FpReceiptOutcome::Taken taken;
    long long rest, onDevice;
    std::string after;  // "Got Cek Kre Rac Upl Pov"
};

TEST(FpReceiptOutcome, RecordSaysWhatTheDeviceTook) {
    const Case cases[] = {
        {"all taken: untouched", 50000, 0, 0, 0, {P(50000), {}, {}, true}, 0, 0, "50000 0 0 0 - -"},
        {"card refused, paid in cash", 0, 0, 41000, 0, {}, 31000, 0, "31000 0 0 0 31000 0"},
        {"cash part, card refused",
         10000,
         0,
         21000,
         0,
         {P(10000), {}, {}, false},
         21000,
         0,
         "31000 0 0 0 31000 0"},
        {"cheque kept, rest in cash",
         0,
         30000,
         0,
         0,
         {{}, P(30000), {}, false},
         1000,
         0,
         "1000 30000 0 0 31000 0"},
        {"resumed: cash already on the device",
         31000,
         0,
         0,
         0,
         {P(0), {}, {}, true},
         0,
         31000,
         "31000 0 0 0 31000 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::TType pay;
        pay.SetNoIVar("Izn", P(31000).ToNumber());
        pay.SetNoIVar("Got", P(c.got).ToNumber());
        pay.SetNoIVar("Cek", P(c.cek).ToNumber());
        pay.SetNoIVar("Kre", P(c.kre).ToNumber());
        pay.SetNoIVar("Rac", P(c.rac).ToNumber());
        FpReceiptOutcome::Record(pay, c.taken, P(c.rest), P(c.onDevice));
        std::string after;
        for (const char* name : {"Got", "Cek", "Kre", "Rac", "Upl", "Pov"}) {
            rt::Value v = pay.Get(name);
            after += (after.empty() ? "" : " ") +
                     (v.IsNumber() ? std::to_string(Money::FromValue(v).Para()) : "-");
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST(FpReceiptOutcome, ClosedAfterAllAsksABoundedNumberOfTimes) {
    struct Ask {
        std::vector<std::optional<bool>> answers;  // "still open" per ask
        bool closed, lost;
        int asked;
    };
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
