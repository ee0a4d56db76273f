// What the device printed of a noted receipt, on a real database through the program's
// connection: its own amount picks one beginning of the lines the note recorded as sent,
// change taken into account; the cashier chooses only where it gives none, or two or no
// beginnings come to it; a device that takes a document whole offers nothing or all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/quietfpdriver.h"
#include "tests/vido/sale/verdictexpect.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/fiscal/fptakings.h"
#include "vido/sale/beginnings.h"
#include "vido/sale/settleevidence.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/tfpdriver.h"

namespace {

using rt::Money;
using vido::FpAckedLine;
using vido::FpPaidPart;

Money Para(long long para) { return Money::FromPara(para); }

class BeginningsTest : public vt::RegisterTest {
protected:
    static vido::PendingReceipt Note(const std::string& dokid) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokid;
        p.tip = "S";
        p.iznos = p.got = Para(45975);
        return p;
    }
};

const FpAckedLine kMleko{7, 1, Para(12000)};
const FpAckedLine kJajaLine1{8, 2.5, Para(9990), 1};
const FpAckedLine kHlebLine2{9, 2, Para(4500), 2};

// A device whose day's takings grow by what it closes, told by the test.
class TakingsDevice : public vt::QuietFpDriver {
public:
    std::string ClassName() const override { return "TTakings"; }
    long long ReceiptMark(const std::string&) override { return takings; }
    vido::FpLastReceipt LastReceipt(long long mark, rt::Money amount) override {
        return vido::FpReceiptByTakings(
            open ? vido::FpOpenState::Open : vido::FpOpenState::Closed, mark,
            [this] { return takings; }, amount);
    }
    bool TakesWhole() const override { return whole; }
    bool WritesAhead() const override { return ahead; }
    bool PaysWithDocument() const override { return whole && withDocument; }
    long long takings = -1;
    bool open = false;
    bool whole = false;
    bool ahead = false;         // records every command and payment part before it goes
    bool withDocument = false;  // a whole document carries its payment
};

TEST_F(BeginningsTest, TheDevicesAmountPicksOneBeginningOfTheSentLines) {
    using Kind = vido::NoteVerdict::Kind;
    const FpAckedLine kKesa{12, 1, Money(), 2};  // a line of 0.00
    constexpr long long kNone = -1;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> doc;  // quantity, price
        std::vector<FpAckedLine> sent, acked;
        std::vector<FpPaidPart> parts;  // the payment parts recorded
        long long growth;               // the takings' growth since the mark; kNone: not known
        long long closedAtStart;
        bool open, whole;
        Kind kind;
        std::size_t printed;               // lines of the beginning picked
        std::vector<std::size_t> choices;  // lines of the beginnings offered
    };
    const std::vector<std::pair<const char*, const char*>> three = {
        {"1", "120"}, {"2.5", "99.90"}, {"2", "45"}};
    const std::vector<FpAckedLine> all = {kMleko, kJajaLine1, kHlebLine2};
    const FpPaidPart tender{FpPaidPart::Cash, Para(100000)};
    const Case cases[] = {
        {"line 2 of 3 taken, not acknowledged",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         36975,
         kNone,
         false,
         false,
         Kind::Printed,
         2,
         {}},
        {"line 2 sent, not taken",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         12000,
         kNone,
         false,
         false,
         Kind::Printed,
         1,
         {}},
        {"nothing printed",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         0,
         kNone,
         false,
         false,
         Kind::Printed,
         0,
         {}},
        {"every line", three, all, {kMleko}, {}, 45975, kNone, false, false, Kind::Printed, 3, {}},
        {"still open", three, {kMleko}, {kMleko}, {}, kNone, kNone, true, false, Kind::Open, 0, {}},
        {"closed at the start, no takings",
         three,
         {kMleko, kJajaLine1},
         {},
         {},
         kNone,
         36975,
         false,
         false,
         Kind::Printed,
         2,
         {}},
        // A device that counts what it was handed: the tender, its change included.
        {"a tender with its change",
         three,
         all,
         all,
         {tender},
         100000,
         kNone,
         false,
         false,
         Kind::Printed,
         3,
         {}},
        {"a tender counts for every line sent, not for a shorter beginning",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {tender},
         100000,
         kNone,
         false,
         false,
         Kind::Printed,
         2,
         {}},
        // No amount: every beginning of the sent lines, never the whole sale not all sent.
        {"no amount",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         kNone,
         kNone,
         false,
         false,
         Kind::Ask,
         0,
         {0, 1, 2}},
        // No beginning comes to it: nothing decided, every beginning offered.
        {"an amount no beginning has",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         20000,
         kNone,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 1, 2}},
        {"the whole sale's amount, its last line never sent",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         {},
         45975,
         kNone,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 1, 2}},
        {"two beginnings of one amount",
         {{"1", "120"}, {"2.5", "99.90"}, {"1", "0"}},
         {kMleko, kJajaLine1, kKesa},
         {kMleko},
         {},
         36975,
         kNone,
         false,
         false,
         Kind::Ask,
         0,
         {2, 3}},
        // A driver that records only what the device acknowledged: the whole sale too.
        {"acknowledged only, the whole sale",
         three,
         {},
         {kMleko},
         {},
         45975,
         kNone,
         false,
         false,
         Kind::Printed,
         3,
         {}},
        // A device that takes the document whole printed nothing or all of it.
        {"a whole document, no amount",
         three,
         all,
         {},
         {},
         kNone,
         kNone,
         false,
         true,
         Kind::Ask,
         0,
         {0, 3}},
        {"a whole document, lines added after it went",
         {{"1", "120"}, {"2.5", "99.90"}, {"2", "45"}, {"1", "10"}},
         all,
         {},
         {},
         kNone,
         kNone,
         false,
         true,
         Kind::Ask,
         0,
         {0, 3}},
    };
    int n = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        DocLines(dok, c.doc);
        vido::PendingReceipt p = Note(dok);
        p.mark = c.growth == kNone ? -1 : 500000;
        ASSERT_TRUE(vido::SavePending(p));
        for (std::size_t i = 0; i < c.sent.size(); ++i)
            ASSERT_TRUE(vido::NoteSent(dok, i, c.sent[i]));
        for (std::size_t i = 0; i < c.acked.size(); ++i)
            ASSERT_TRUE(vido::NoteAcked(dok, i, c.acked[i]));
        ASSERT_TRUE(vido::NotePaid(dok, 0, c.parts));
        if (c.closedAtStart != kNone) {
            ASSERT_TRUE(vido::NoteStartClose("001", dok, Para(c.closedAtStart)));
        }
        TakingsDevice fp;
        fp.takings = c.growth == kNone ? -1 : p.mark + c.growth;
        fp.open = c.open;
        fp.whole = c.whole;
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        const vido::NoteVerdict v = vido::DecideNote(vido::LoadEvidence(&fp, *note));
        vt::ExpectVerdict(v, c.kind, c.printed, c.choices);
        if (c.kind == Kind::NoMatch) {
            EXPECT_EQ(v.device, Para(c.growth));
        }
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
}

// A receipt is finished by its payment or close: on a driver that records both before they
// go, the note tells what the device can have finished. Nothing recorded as paid or closed:
// the device's own figures decide (its amount a beginning's: closed on its keys), and where
// they tell nothing of it the cashier chooses among nothing and what its keys can have
// finished, never "not fiscal" by default; after a payment only nothing or every sent line;
// after a start-up's close the beginning it came to; never fewer lines than the device
// acknowledged. A note an earlier version left (not known to record everything) keeps every
// beginning.
TEST_F(BeginningsTest, TheNoteTellsWhatTheDeviceCanHaveFinished) {
    using Kind = vido::NoteVerdict::Kind;
    constexpr long long kNone = -1;
    struct Case {
        const char* name;
        std::vector<FpAckedLine> sent, acked;
        std::vector<FpPaidPart> parts;
        long long growth, closedAtStart;
        bool whole, withDocument, earlier;
        Kind kind;
        std::size_t printed;
        std::vector<std::size_t> choices;
        bool unpaid;
    };
    const std::vector<FpAckedLine> all = {kMleko, kJajaLine1, kHlebLine2};
    const FpPaidPart tender{FpPaidPart::Cash, Para(100000)};
    const Case cases[] = {
        {"lines sent, no payment, no amount",
         all,
         all,
         {},
         kNone,
         kNone,
         false,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false},
        {"lines sent, no payment, the takings fit no beginning",
         all,
         all,
         {},
         20000,
         kNone,
         false,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 3},
         false},
        {"no payment, closed on its keys: its amount is a beginning's",
         all,
         {kMleko},
         {},
         12000,
         kNone,
         false,
         false,
         false,
         Kind::Printed,
         1,
         {},
         false},
        {"nothing sent", {}, {}, {}, kNone, kNone, false, false, false, Kind::Printed, 0, {}, true},
        {"paid, no amount: nothing or every sent line",
         all,
         all,
         {tender},
         kNone,
         kNone,
         false,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false},
        {"paid, an amount no beginning has",
         all,
         all,
         {tender},
         20000,
         kNone,
         false,
         false,
         false,
         Kind::NoMatch,
         0,
         {0, 3},
         false},
        {"paid, the receipt's amount",
         all,
         {kMleko},
         {tender},
         45975,
         kNone,
         false,
         false,
         false,
         Kind::Printed,
         3,
         {},
         false},
        {"closed at the start after two lines, no takings",
         {kMleko, kJajaLine1},
         {kMleko},
         {{FpPaidPart::Cash, Para(36975)}},
         kNone,
         36975,
         false,
         false,
         false,
         Kind::Printed,
         2,
         {},
         false},
        {"a document whose payment goes apart, none recorded",
         all,
         {},
         {},
         kNone,
         kNone,
         true,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false},
        {"a document whose payment goes apart, paid",
         all,
         {},
         {tender},
         kNone,
         kNone,
         true,
         false,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false},
        {"a document that carries its payment",
         all,
         {},
         {},
         kNone,
         kNone,
         true,
         true,
         false,
         Kind::Ask,
         0,
         {0, 3},
         false},
        {"an earlier version's note, no payment recorded",
         all,
         {kMleko},
         {},
         kNone,
         kNone,
         false,
         false,
         true,
         Kind::Ask,
         0,
         {0, 1, 2, 3},
         false},
        {"an earlier version's note, nothing recorded as sent",
         {},
         {},
         {},
         kNone,
         kNone,
         false,
         false,
         true,
         Kind::Ask,
         0,
         {0, 3},
         false},
    };
    int n = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        DocLines(dok, {{"1", "120"}, {"2.5", "99.90"}, {"2", "45"}});
        vido::PendingReceipt p = Note(dok);
        p.mark = c.growth == kNone ? -1 : 500000;
        ASSERT_TRUE(vido::SavePending(p));
        if (c.earlier) Exec("update vido_fiskal set zapis=0 where dokid='" + dok + "'");
        for (std::size_t i = 0; i < c.sent.size(); ++i)
            ASSERT_TRUE(vido::NoteSent(dok, i, c.sent[i]));
        for (std::size_t i = 0; i < c.acked.size(); ++i)
            ASSERT_TRUE(vido::NoteAcked(dok, i, c.acked[i]));
        ASSERT_TRUE(vido::NotePaid(dok, 0, c.parts));
        if (c.closedAtStart != kNone) {
            ASSERT_TRUE(vido::NoteStartClose("001", dok, Para(c.closedAtStart)));
        }
        TakingsDevice fp;
        fp.takings = c.growth == kNone ? -1 : p.mark + c.growth;
        fp.whole = c.whole;
        fp.withDocument = c.withDocument;
        fp.ahead = true;
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->recorded, !c.earlier);
        const vido::NoteVerdict v = vido::DecideNote(vido::LoadEvidence(&fp, *note));
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind == Kind::Printed) {
            EXPECT_EQ(v.printed.lines, c.printed);
        }
        EXPECT_EQ(v.unpaid, c.unpaid);
        std::vector<std::size_t> offered;
        for (const vido::NotePrinted& b : v.choices) offered.push_back(b.lines);
        EXPECT_EQ(offered, c.choices);
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
}

// The parts a beginning was paid with: the run from the first that comes to it or past it.
TEST(PartsPaying, TheRunFromTheFirstThatCoversTheAmount) {
    const FpPaidPart card{FpPaidPart::Card, Para(9350)};
    const FpPaidPart cash{FpPaidPart::Cash, Para(10000)};
    using Run = std::optional<std::vector<FpPaidPart>>;
    EXPECT_EQ(vido::PartsPaying({card, cash}, Para(19350)), Run({card, cash}));
    EXPECT_EQ(vido::PartsPaying({card, cash}, Para(9350)), Run({card}));
    EXPECT_EQ(vido::PartsPaying({card, cash}, Para(15000)), Run({card, cash})) << "change";
    EXPECT_EQ(vido::PartsPaying({card, cash}, Para(20000)), Run()) << "never covered";
    EXPECT_EQ(vido::PartsPaying({card, cash}, Money()), Run(std::vector<FpPaidPart>{}));
}

// The rest of the lines move to the next document, or (a collection's copies) go, in one
// statement.
TEST_F(BeginningsTest, TheLinesAfterABeginningMoveOrGo) {
    const std::string dok = "002255000041";
    DocLines(dok, {{"1", "120"}, {"2.5", "99.90"}, {"2", "45"}});
    const vido::PendingReceipt p = Note(dok);
    EXPECT_EQ(vido::DocumentLines(p).value_or(std::vector<vido::BeginningLine>{}).size(), 3u);
    ASSERT_TRUE(relata::PGEXEC(nullptr, vido::MoveUnprintedSql(p, 2, "002255000042")));
    EXPECT_EQ(
        Rows("select dokid, kol::text from " + Year() + ".vido_stav order by dokid, dokstav"),
        (std::vector<std::vector<std::string>>{
            {"002255000041", "1.000"}, {"002255000041", "2.500"}, {"002255000042", "2.000"}}));
    ASSERT_TRUE(relata::PGEXEC(nullptr, vido::DropUnprintedSql(p, 1)));
    EXPECT_EQ(Rows("select dokid, kol::text from " + Year() + ".vido_stav order by dokid, dokstav"),
              (std::vector<std::vector<std::string>>{{"002255000041", "1.000"},
                                                     {"002255000042", "2.000"}}));
}

}  // namespace
