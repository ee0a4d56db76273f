// The fault plan on its own: which exchange each step strikes, and how a reply is timed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/faultplan.h"

namespace {

using vt::Fault;
using vt::FaultStep;
using vt::Refusal;

// One fault in short: "-" none, else its parts ("S" silent, "N" refusal, "D" dropped, "d<ms>").
std::string Brief(const Fault& f) {
    // Fields other than these four never show, so the cases compare only what they set.
    std::string s;
    if (f.silent) s += "S";
    if (f.refusal != Refusal::None) s += "N";
    if (f.dropReply) s += "D";
    if (f.delayMs) s += "d" + std::to_string(f.delayMs);
    return s.empty() ? "-" : s;
}

TEST(FaultPlan, StepsStrikeByExchangeAndCommand) {
    struct Case {
        const char* name;
        std::vector<FaultStep> steps;
        std::vector<int> commands;
        std::string expected;
    };
    // In "one command, once, after one" the first 52 is let through, 53 misses the command key,
    // the second 52 is struck and the third exceeds times.
    const Case cases[] = {
        {"nothing planned", {}, {1, 2}, "- -"},
        {"the second exchange only",
         {{.exchange = 2, .fault = {.dropReply = true}}},
         {1, 1, 1},
         "- D -"},
        {"one command, once, after one",
         {{.command = 52, .after = 1, .times = 1, .fault = {.refusal = Refusal::Nak}}},
         {52, 53, 52, 52},
         "- - N -"},
        {"silent after two exchanges, and it stays",
         {{.exchange = 3, .fault = {.silent = true}}},
         {1, 1, 1, 1},
         "- - S S"},
        {"carried out unanswered, then silent",
         {{.command = 53, .times = 1, .fault = {.goesSilent = true}}},
         {52, 53, 56, 76},
         "- D S S"},
        {"steps laid over each other",
         {{.fault = {.delayMs = 100}}, {.command = 5, .fault = {.dropReply = true}}},
         {5, 6},
         "Dd100 d100"},
        {"a later step wins a field both set",
         {{.fault = {.delayMs = 100}}, {.exchange = 2, .fault = {.delayMs = 300}}},
         {1, 1},
         "d100 d300"},
    };
    // Each case builds a fresh plan, so exchange and step counts start at zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::FaultPlan plan(c.steps);
        std::string got;
        // Briefs are joined by single spaces; the goesSilent case shows D for its own exchange,
        // since Next adds dropReply, then S once the silence has latched.
        for (int command : c.commands) got += (got.empty() ? "" : " ") + Brief(plan.Next(command));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(FaultPlan, SilenceFromTheStartHoldsAtOnceAndANewPlanEndsIt) {
    // A silent step with no key or count latches in the constructor's Set, before any request.
    vt::FaultPlan plan({{.fault = {.silent = true}}});
    EXPECT_TRUE(plan.Silent());
    EXPECT_TRUE(plan.Next(1).silent);
    // The silent early return in Next does not count the request.
    EXPECT_EQ(plan.Exchanges(), 0);
    plan.Set({});
    EXPECT_FALSE(plan.Silent());
    EXPECT_FALSE(plan.Next(1).silent);
    // Set clears the latch and the count, so this request is the first.
    EXPECT_EQ(plan.Exchanges(), 1);
}

TEST(FaultPlan, ShapeTimesTheReply) {
    struct Case {
        const char* name;
        Fault fault;
        std::string expected;  // "wait:bytes" per piece
    };
    // "in pieces": 4 bytes in 2 pieces of 2; the first comes after the 5 ms delay with no fill,
    // and the second and the surplus each come 10 ms later.
    const Case cases[] = {
        {"whole, at once", {}, "0:abcd"},
        {"delay with wait bytes spread over it",
         {.delayMs = 90, .fillBytes = 2},
         "30:. 30:. 30:abcd"},
        {"in pieces, then surplus bytes",
         {.delayMs = 5, .pieces = 2, .pieceGapMs = 10, .surplus = "xy"},
         "5:ab 10:cd 10:xy"},
        {"dropped", {.dropReply = true}, ""},
        {"silent", {.silent = true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        // The fill byte '.' makes the fill pieces show as "30:." entries.
        for (const auto& o : vt::Shape(c.fault, "abcd", '.'))
            got += (got.empty() ? "" : " ") + std::to_string(o.waitMs) + ":" + o.bytes;
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
