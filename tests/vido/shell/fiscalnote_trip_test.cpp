// The note's acknowledgements go with its next round trip, counted at the program's own
// connection: a line's with the next line's sent record, a whole document's with the payment's
// record; every read and write of the note carries what is kept, and a trip the server
// refuses still writes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/date.h"
#include "tests/support/refuseonce.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/fiscalnote_trip.h"

namespace {

using vido::FpAckedLine;
using vido::FpPaidPart;
using Lines = std::vector<FpAckedLine>;

const FpAckedLine kMleko{7, 1, rt::Money::FromPara(12000), 0};
const FpAckedLine kJaja{8, 2.5, rt::Money::FromPara(9990), 1};
const FpAckedLine kHleb{9, 2, rt::Money::FromPara(4500), 2};
const FpPaidPart kCash{FpPaidPart::Cash, rt::Money::FromPara(37015)};

bool Acks(const std::string& trip) {
    return trip.find("insert into vido_fiskal_ack") != std::string::npos;
}

class FiscalNoteTripTest : public vt::RegisterTest {
protected:
    void SetUp() override {
        vt::RegisterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(vido::notetrip::Flush());  // nothing an earlier test kept
        conn->SetObserver([this](const std::string& sql) { trips_.push_back(sql); });
    }
    void TearDown() override {
        if (conn) conn->SetObserver(nullptr);
        vt::RegisterTest::TearDown();
    }

    // The round trips since the last call, each the text it sent.
    std::vector<std::string> Trips() { return std::exchange(trips_, {}); }

    static vido::PendingReceipt Note(const std::string& dokid) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokid;
        p.tip = "S";
        p.iznos = p.got = rt::Money::FromPara(37015);
        return p;
    }
    std::string AckCount(const std::string& dokid) {
        return Scalar("select count(*) from vido_fiskal_ack where dokid='" + dokid + "'");
    }

private:
    std::vector<std::string> trips_;
};

TEST_F(FiscalNoteTripTest, EachAcknowledgementGoesWithTheNextRecord) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    const Lines lines = {kMleko, kJaja, kHleb};
    Trips();
    // Line by line: the sent record of each line carries the acknowledgement of the one
    // before it, the payment's record the last one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(vido::NoteSent(dok, i, lines[i]));
        ASSERT_TRUE(vido::NoteAcked(dok, i, lines[i]));
    }
    ASSERT_TRUE(vido::NotePaid(dok, 0, {kCash}));
    const std::vector<std::string> byLine = Trips();
    ASSERT_EQ(byLine.size(), 4u) << "one round trip per line and the payment's";
    EXPECT_FALSE(Acks(byLine[0]));
    for (std::size_t i = 1; i < byLine.size(); ++i) EXPECT_TRUE(Acks(byLine[i])) << i;
    EXPECT_EQ(vido::NotedAcked(dok), lines);
    EXPECT_EQ(vido::NotedSent(dok), lines);

    // A whole document: its commands in one round trip, their acknowledgement with the
    // payment's record.
    Trips();
    ASSERT_TRUE(vido::NoteSentAll(dok, 0, lines));
    ASSERT_TRUE(vido::NoteAckedAll(dok, 0, lines));
    ASSERT_TRUE(vido::NotePaid(dok, 0, {kCash}));
    const std::vector<std::string> whole = Trips();
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_FALSE(Acks(whole[0]));
    EXPECT_TRUE(Acks(whole[1]));
    EXPECT_EQ(vido::NotedAcked(dok), lines);
}

// Whatever reads or writes the note next carries the acknowledgement kept: nothing reads the
// note without it, and a note dropped takes it with it.
TEST_F(FiscalNoteTripTest, TheNextReadOrWriteOfTheNoteCarriesIt) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& dok)> op;
        const char* acks;  // the note's acknowledgements after it
    };
    const Case cases[] = {
        {"NotedAcked", [](const auto& d) { return vido::NotedAcked(d) == Lines{kMleko}; }, "1"},
        {"NotedSent", [](const auto& d) { return vido::NotedSent(d) == Lines{kMleko}; }, "1"},
        {"LoadPending",
         [](const auto& d) {
             const auto note = vido::LoadPending("001", d);
             return note && note->acked == Lines{kMleko};
         },
         "1"},
        {"UnstoredPending",
         [](const auto&) { return vido::UnstoredPending("001", "002").back().acked.size() == 1; },
         "1"},
        {"NotedPaid", [](const auto& d) { return vido::NotedPaid(d).empty(); }, "1"},
        {"NotePaidNothing", [](const auto& d) { return *vido::NotePaidNothing(d); }, "1"},
        {"NotePaid", [](const auto& d) { return vido::NotePaid(d, 0, {kCash}); }, "1"},
        {"SavePending", [](const auto& d) { return vido::SavePending(Note(d)); }, "1"},
        {"NoteOpening", [](const auto& d) { return vido::NoteOpening(d); }, "1"},
        {"NoteSentAll from line 1", [](const auto& d) { return vido::NoteSentAll(d, 1, {kJaja}); },
         "1"},
        {"Flush", [](const auto&) { return vido::notetrip::Flush(); }, "1"},
        {"DropPending", [](const auto& d) { return vido::DropPending("001", d); }, "0"},
    };
    int n = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        ASSERT_TRUE(vido::SavePending(Note(dok)));
        ASSERT_TRUE(vido::NoteSent(dok, 0, kMleko));
        ASSERT_TRUE(vido::NoteAcked(dok, 0, kMleko));
        Trips();
        EXPECT_TRUE(c.op(dok));
        const std::vector<std::string> trips = Trips();
        ASSERT_FALSE(trips.empty());
        EXPECT_TRUE(Acks(trips.front())) << "carried by the first round trip";
        EXPECT_EQ(AckCount(dok), c.acks);
        // Nothing is kept any more: a later trip brings nothing back.
        Trips();
        ASSERT_TRUE(vido::notetrip::Flush());
        EXPECT_TRUE(Trips().empty());
        EXPECT_EQ(AckCount(dok), c.acks);
    }
}

// The server refuses the trip that carries an acknowledgement (its own statement, here):
// the acknowledgement is written on its own, and only the refused statement is missing.
TEST_F(FiscalNoteTripTest, ARefusedTripStillWritesTheAcknowledgement) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    ASSERT_TRUE(vido::NoteSent(dok, 0, kMleko));
    ASSERT_TRUE(vido::NoteAcked(dok, 0, kMleko));
    Exec(vt::RefuseOnceSql("vido_fiskal_sent"));
    EXPECT_FALSE(vido::NoteSent(dok, 1, kJaja));
    EXPECT_EQ(vido::NotedAcked(dok), Lines{kMleko});
    EXPECT_EQ(vido::NotedSent(dok), Lines{kMleko});
    Trips();
    ASSERT_TRUE(vido::NoteSent(dok, 1, kJaja));
    const std::vector<std::string> next = Trips();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_FALSE(Acks(next[0])) << "written once";
    EXPECT_EQ(vido::NotedSent(dok), (Lines{kMleko, kJaja}));
}

}  // namespace
