// What a settlement decides from its evidence alone, without a database or a device: every
// kind of answer a device gives about the last receipt (its figures, "cannot tell", no answer,
// a receipt held open), against what the note recorded (lines sent and acknowledged, payment
// parts, a start-up's close) and who wrote the note (this version, or an earlier one that did
// not record everything). A silence decides nothing; the device's figures outrank the note and
// the cashier; a receipt the device may have finished on its own keys is asked about, never
// taken as not fiscal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/vido/sale/verdictexpect.h"
#include "vido/sale/beginnings.h"

namespace {

using rt::Money;
using vido::FpAckedLine;
using vido::FpLastReceipt;
using vido::FpPaidPart;
using vido::FpPrinted;
using Kind = vido::NoteVerdict::Kind;

Money Para(long long para) { return Money::FromPara(para); }

// The document: 120.00, 249.75 and 90.00, 459.75 in all.
const std::vector<vido::BeginningLine> kDoc = {
    {"Mleko", 1, Para(12000)}, {"Jaja", 2.5, Para(9990)}, {"Hleb", 2, Para(4500)}};
const std::vector<FpAckedLine> kLines = {
    {7, 1, Para(12000), 0}, {8, 2.5, Para(9990), 1}, {9, 2, Para(4500), 2}};

std::vector<FpAckedLine> First(std::size_t n) { return {kLines.begin(), kLines.begin() + long(n)}; }

// What the device answered.
enum class Told { Silent, Open, CannotTell, Unread, Nothing, All, FirstLine, Other, None };

std::optional<FpLastReceipt> Answer(Told t) {
    switch (t) {
        case Told::Silent: return FpLastReceipt(FpPrinted::Silent);
        case Told::Open: return FpLastReceipt(FpPrinted::Open);
        case Told::CannotTell: return FpLastReceipt(FpPrinted::Unknown);
        case Told::Unread: return FpLastReceipt(FpPrinted::Unknown, std::nullopt, true);
        case Told::Nothing: return FpLastReceipt(FpPrinted::No, Money());
        case Told::All: return FpLastReceipt(FpPrinted::Yes, Para(45975));
        case Told::FirstLine: return FpLastReceipt(FpPrinted::Unknown, Para(12000));
        case Told::Other: return FpLastReceipt(FpPrinted::Unknown, Para(777));
        case Told::None: return std::nullopt;
    }
    return std::nullopt;
}

TEST(NoteDecision, EveryAnswerAgainstWhatTheNoteRecorded) {
    struct Case {
        const char* name;
        Told told;
        std::size_t sent, acked;
        bool paid;         // a payment part recorded
        bool earlier;      // written by a version that did not record everything
        bool saidNothing;  // the cashier said "nothing" while the figures could not be read
        Kind kind;
        std::size_t printed;               // for Printed
        std::vector<std::size_t> choices;  // for Ask and NoMatch
        bool unpaid = false;
        bool figuresUnread = false;
    };
    const Case cases[] = {
        // A device that did not answer tells nothing, whatever the note holds.
        {"silent, line 1 held, no payment",
         Told::Silent,
         2,
         1,
         false,
         false,
         false,
         Kind::Silent,
         0,
         {}},
        {"silent after the payment", Told::Silent, 3, 3, true, false, false, Kind::Silent, 0, {}},
        {"silent, the cashier said nothing",
         Told::Silent,
         3,
         3,
         false,
         false,
         true,
         Kind::Silent,
         0,
         {}},
        {"held open", Told::Open, 2, 1, false, false, false, Kind::Open, 0, {}},
        // Its figures decide.
        {"figures: nothing, no payment",
         Told::Nothing,
         3,
         3,
         false,
         false,
         false,
         Kind::Printed,
         0,
         {},
         true},
        {"figures: nothing, paid", Told::Nothing, 3, 3, true, false, false, Kind::Printed, 0, {}},
        {"figures: all, paid", Told::All, 3, 3, true, false, false, Kind::Printed, 3, {}},
        {"figures: line 1, finished on its keys",
         Told::FirstLine,
         2,
         1,
         false,
         false,
         false,
         Kind::Printed,
         1,
         {}},
        {"figures: all, finished on its keys",
         Told::All,
         3,
         3,
         false,
         false,
         false,
         Kind::Printed,
         3,
         {}},
        {"figures: another amount, paid",
         Told::Other,
         3,
         3,
         true,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 3}},
        {"figures: another amount, on its keys",
         Told::Other,
         2,
         1,
         false,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 1, 2}},
        // It cannot tell: the cashier chooses among what can have been finished, never "not
        // fiscal" by default.
        {"cannot tell, all acknowledged, no payment",
         Told::CannotTell,
         3,
         3,
         false,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3}},
        {"cannot tell, line 2 unacknowledged, no payment",
         Told::CannotTell,
         2,
         1,
         false,
         false,
         false,
         Kind::Ask,
         0,
         {0, 1, 2}},
        {"cannot tell, paid", Told::CannotTell, 3, 3, true, false, false, Kind::Ask, 0, {0, 3}},
        {"cannot tell now, its figures will",
         Told::Unread,
         3,
         3,
         true,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false,
         true},
        {"nothing sent", Told::CannotTell, 0, 0, false, false, false, Kind::Printed, 0, {}, true},
        {"nothing sent, the device silent",
         Told::Silent,
         0,
         0,
         false,
         false,
         false,
         Kind::Printed,
         0,
         {},
         true},
        // A "nothing" given without the figures waits for them, and they outrank it.
        {"said nothing, figures still unread",
         Told::Unread,
         3,
         3,
         true,
         false,
         true,
         Kind::Waiting,
         0,
         {}},
        {"said nothing, figures: all", Told::All, 3, 3, true, false, true, Kind::Printed, 3, {}},
        {"said nothing, figures: nothing",
         Told::Nothing,
         3,
         3,
         true,
         false,
         true,
         Kind::Printed,
         0,
         {}},
        {"said nothing, figures: another amount",
         Told::Other,
         3,
         3,
         true,
         false,
         true,
         Kind::Printed,
         0,
         {}},
        {"said nothing, the device never tells",
         Told::CannotTell,
         3,
         3,
         true,
         false,
         true,
         Kind::Printed,
         0,
         {}},
        // A note of an earlier version: what it lacks is not known.
        {"earlier: two sent, one printed, figures: nothing",
         Told::Nothing,
         2,
         1,
         false,
         true,
         false,
         Kind::Printed,
         0,
         {}},
        {"earlier: nothing recorded, cannot tell",
         Told::CannotTell,
         0,
         0,
         false,
         true,
         false,
         Kind::Ask,
         0,
         {0, 3}},
        {"earlier: two sent, figures: line 1",
         Told::FirstLine,
         2,
         1,
         false,
         true,
         false,
         Kind::Printed,
         1,
         {}},
        {"no device", Told::None, 3, 3, true, false, false, Kind::Ask, 0, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::SettleEvidence ev;
        vido::PendingReceipt& p = ev.e.note;
        p.kid = "001";
        p.dokid = "001255000007";
        p.tip = "S";
        p.iznos = p.got = Para(45975);
        p.mark = 1000;
        p.sent = c.earlier && c.sent == 0 ? std::vector<FpAckedLine>{} : First(c.sent);
        p.acked = First(c.acked);
        p.recorded = !c.earlier;
        p.saidNothing = c.saidNothing;
        if (c.paid) ev.e.parts = {{FpPaidPart::Cash, Para(50000)}};
        ev.e.recorded = !c.earlier;
        ev.doc = kDoc;
        ev.device = Answer(c.told);
        const vido::NoteVerdict v = vido::DecideNote(ev);
        vt::ExpectVerdict(v, c.kind, c.printed, c.choices);
        EXPECT_EQ(v.unpaid, c.unpaid);
        EXPECT_EQ(v.figuresUnread, c.figuresUnread);
    }
}

// The document's lines could not be read: nothing is decided and the device is not asked.
TEST(NoteDecision, UnreadLinesDecideNothing) {
    vido::SettleEvidence ev;
    ev.e.note.sent = kLines;
    ev.device = FpLastReceipt(FpPrinted::Yes, Para(45975));
    EXPECT_EQ(vido::DecideNote(ev).kind, Kind::Unread);
}

// A device that takes the document whole printed all of it or nothing; a document that
// carries its payment can have been finished once it was sent.
TEST(NoteDecision, AWholeDocumentIsAllOrNothing) {
    vido::SettleEvidence ev;
    ev.e.note.iznos = Para(45975);
    ev.e.note.sent = kLines;
    ev.e.note.mark = 7;
    ev.e.recorded = true;
    ev.e.paidWithDocument = true;
    ev.takesWhole = true;
    ev.doc = kDoc;
    ev.device = FpLastReceipt(FpPrinted::Unknown);
    vido::NoteVerdict v = vido::DecideNote(ev);
    EXPECT_EQ(v.kind, Kind::Ask);
    std::vector<std::size_t> offered;
    for (const vido::NotePrinted& b : v.choices) offered.push_back(b.lines);
    EXPECT_EQ(offered, (std::vector<std::size_t>{0, 3}));
    ev.device = FpLastReceipt(FpPrinted::No, Money());
    v = vido::DecideNote(ev);
    EXPECT_EQ(v.kind, Kind::Printed);
    EXPECT_EQ(v.printed.lines, 0u);
}

}  // namespace
