// Whether a receipt was printed, from the device's receipt state and its takings against the
// mark taken before the receipt began; a device that did not answer tells nothing.
#include <gtest/gtest.h>

#include <optional>

#include "runtime/money.h"
#include "vido/fiscal/fptakings.h"

namespace {

using vido::FpOpenState;
using vido::FpPrinted;
using vido::TFpDriver;

// Traced with mark 1000 and amount 9050: takings 10050 grew by exactly 9050, so Yes with 9050
// finished; 2000 grew by 1000 only, so Unknown with 1000 finished; 0 is below the mark, so Unknown
// with none finished. A mark of -1 or a state other than Closed never reads the takings; Open
// gives Open, Silent gives Silent and Refused gives Unknown.
TEST(FpTakings, OnlyWhatTheDeviceShowsDecides) {
    // Stands in the finished column where the result tells no amount at all.
    constexpr long long kNone = -99;  // no amount told
    struct Case {
        const char* name;
        FpOpenState state;
        long long mark, now, amount;
        FpPrinted printed;
        long long finished;  // para, kNone: none told
        bool unread;         // the figures will tell, later
        bool asked;          // the takings were read
    } cases[] = {
        {"grown by the amount", FpOpenState::Closed, 1000, 10050, 9050, FpPrinted::Yes, 9050, false,
         true},
        {"unchanged", FpOpenState::Closed, 1000, 1000, 9050, FpPrinted::No, 0, false, true},
        {"grown by another amount", FpOpenState::Closed, 1000, 2000, 9050, FpPrinted::Unknown, 1000,
         false, true},
        {"fallen (a new day)", FpOpenState::Closed, 1000, 0, 9050, FpPrinted::Unknown, kNone, false,
         true},
        {"takings without their fields", FpOpenState::Closed, 1000, -1, 9050, FpPrinted::Unknown,
         kNone, true, true},
        {"takings refused", FpOpenState::Closed, 1000, TFpDriver::kMarkUnread, 9050,
         FpPrinted::Unknown, kNone, true, true},
        {"takings unanswered", FpOpenState::Closed, 1000, TFpDriver::kMarkSilent, 9050,
         FpPrinted::Silent, kNone, false, true},
        {"no mark", FpOpenState::Closed, -1, 9050, 9050, FpPrinted::Unknown, kNone, false, false},
        {"still open", FpOpenState::Open, 1000, 10050, 9050, FpPrinted::Open, kNone, false, false},
        {"state refused", FpOpenState::Refused, 1000, 10050, 9050, FpPrinted::Unknown, kNone, false,
         false},
        {"state unanswered", FpOpenState::Silent, 1000, 10050, 9050, FpPrinted::Silent, kNone,
         false, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The reader sets asked, so each row shows whether the takings were read at all.
        const vido::FpLastReceipt told = vido::FpReceiptByTakings(
            c.state, c.mark,
            [&] {
                asked = true;
                return c.now;
            },
            rt::Money::FromPara(c.amount));
        EXPECT_EQ(told.printed, c.printed) << c.name;
        // An empty finished compares as kNone.
        EXPECT_EQ(told.finished ? told.finished->Para() : kNone, c.finished) << c.name;
        EXPECT_EQ(told.figuresUnread, c.unread) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

}  // namespace
