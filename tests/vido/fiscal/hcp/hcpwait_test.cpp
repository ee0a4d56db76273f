// One wait of an HCP exchange on a clock that moves only when the test moves it: it ends at its
// limit, or after its reads that brought nothing, whichever comes first, and no read waits past
// the limit.
#include <gtest/gtest.h>

#include "tests/support/fakeclock.h"
#include "vido/fiscal/hcp/hcpwait.h"

namespace {

using vido::hcp::ExchangeWait;

TEST(HcpExchangeWait, EndsAtItsLimitOrAfterItsEmptyReads) {
    struct Case {
        const char* name;
        long long readMs;      // how long each read took on the clock, whatever it was let wait
        bool empty;            // whether it brought nothing
        int readsToEnd;        // the read after which the wait is over
        long long lastReadMs;  // how long the last of them was let wait
    } cases[] = {
        {"reads on time", 500, true, 20, 500},
        {"a clock standing still", 0, true, 20, 500},
        {"reads back late", 1400, true, 8, 200},
        {"bytes that answer nothing", 500, false, 20, 500},
        {"bytes that answer nothing, late", 3000, false, 4, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::FakeClock clock(0);
        ExchangeWait wait(20, 500);
        EXPECT_EQ(wait.LimitMs(), 10'000);
        int reads = 0;
        long long last = -1;
        while (!wait.Over() && reads < 100) {
            last = wait.NextReadMs();
            clock.Advance(c.readMs);
            wait.Read(c.empty);
            ++reads;
        }
        EXPECT_EQ(reads, c.readsToEnd);
        EXPECT_EQ(last, c.lastReadMs);
    }
}

TEST(HcpExchangeWait, StartsAgainWithItsWholeLimitAndCount) {
    vt::FakeClock clock(0);
    ExchangeWait wait(4, 100);
    for (int i = 0; i < 3; ++i) wait.Read(true);
    clock.Advance(350);
    EXPECT_EQ(wait.NextReadMs(), 50) << "what is left of the limit";
    EXPECT_FALSE(wait.Over());
    wait.Restart();
    EXPECT_EQ(wait.NextReadMs(), 100);
    wait.Read(true);
    clock.Advance(399);
    EXPECT_FALSE(wait.Over()) << "one empty read and 399 ms of 400 since it started again";
    EXPECT_EQ(wait.NextReadMs(), 1);
    clock.Advance(1);
    EXPECT_TRUE(wait.Over());
    EXPECT_EQ(wait.NextReadMs(), 0) << "no read waits past the limit";
}

}  // namespace
