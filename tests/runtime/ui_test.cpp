// A box repeated within one SameBoxOnce shows once; every other box shows as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/ui.h"
#include "tests/support/messagerecorder.h"

namespace {

// One table row: name becomes the test's name, run shows the boxes, and shown is the expected
// record, "title | text" with " || " between boxes.
struct Case {
    const char* name;
    std::function<void()> run;
    std::string shown;  // what the recorder saw, as MessageRecorder::Take gives it
};

// The device error box, used by most cases as the repeated message.
void Silent() { rt::MsgBox("(31) Uredjaj se ne odaziva", "Greska"); }

class SameBoxOnceTest : public testing::TestWithParam<Case> {};

TEST_P(SameBoxOnceTest, ShowsWhatTheCashierShouldSee) {
    // The recorder is created before run, so it catches every box shown during the case.
    vt::MessageRecorder boxes;
    GetParam().run();
    EXPECT_EQ(boxes.Take(), GetParam().shown);
}

const std::string kSilent = "Greska | (31) Uredjaj se ne odaziva";

INSTANTIATE_TEST_SUITE_P(
    Boxes, SameBoxOnceTest,
    testing::Values(
        Case{"OutsideAScopeEveryBoxShows",
             [] {
                 Silent();
                 Silent();
             },
             kSilent + " || " + kSilent},
        Case{"RepeatedTextShowsOnce",
             [] {
                 // Inside one scope the same text shows only on its first call, out of five.
                 rt::SameBoxOnce once;
                 for (int i = 0; i < 5; ++i) Silent();
             },
             kSilent},
        Case{"DifferentTextShows",
             [] {
                 rt::SameBoxOnce once;
                 Silent();
                 rt::MsgBox("Racun je ostao otvoren.", "Greska");
                 Silent();
             },
             kSilent + " || Greska | Racun je ostao otvoren."},
        Case{"AnotherTitleDoesNotMakeItNew",
             [] {
                 rt::SameBoxOnce once;
                 // The second call has the same text under another title and is held back, so the
                 // text alone decides.
                 rt::MsgBox("(31) Uredjaj se ne odaziva", "Greska [Galeb:49]");
                 rt::MsgBox("(31) Uredjaj se ne odaziva", "Greska [Galeb:74]");
             },
             "Greska [Galeb:49] | (31) Uredjaj se ne odaziva"},
        Case{"AnotherTitleOutsideAScopeShows",
             [] {
                 Silent();
                 // Without a title the box shows as "Paznja", and outside a scope it still shows.
                 rt::MsgBox("(31) Uredjaj se ne odaziva");
             },
             kSilent + " || Paznja | (31) Uredjaj se ne odaziva"},
        Case{"NestedScopesShareTheOutermost",
             [] {
                 rt::SameBoxOnce outer;
                 Silent();
                 {
                     // The inner scope adds no record of its own: Silent, already shown under
                     // outer, stays hidden, and "Nema papira" stays hidden after the inner scope
                     // ends.
                     rt::SameBoxOnce inner;
                     Silent();
                     rt::MsgBox("Nema papira", "Paznja");
                 }
                 rt::MsgBox("Nema papira", "Paznja");
             },
             kSilent + " || Paznja | Nema papira"},
        Case{"AfterTheScopeEndsItShowsAgain",
             [] {
                 {
                     rt::SameBoxOnce first;
                     Silent();
                     Silent();
                 }
                 // Closing the first scope forgets its texts, so this call shows, and the new
                 // scope starts with an empty record.
                 Silent();
                 rt::SameBoxOnce second;
                 Silent();
             },
             kSilent + " || " + kSilent + " || " + kSilent},
        Case{"EveryBoxShowsEachRepeatInsideAScope",
             [] {
                 rt::SameBoxOnce once;
                 Silent();
                 {
                     // EveryBox lets the two identical "placanja" boxes both show; Silent appears
                     // twice in the record across three calls, so one of the two later calls is
                     // held back.
                     rt::EveryBox dialog;
                     rt::MsgBox("Nekorektno zadata placanja !", "Paznja");
                     rt::MsgBox("Nekorektno zadata placanja !", "Paznja");
                     Silent();
                 }
                 Silent();
             },
             kSilent +
                 " || Paznja | Nekorektno zadata placanja ! || Paznja | Nekorektno zadata "
                 "placanja ! || " +
                 kSilent}),
    [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace
