// The fiscal note's acknowledged lines on a real database, through the program's connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/refuseonce.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"

namespace {

using vido::FpAckedLine;

class FiscalNoteTest : public vt::RegisterTest {
protected:
    static vido::PendingReceipt Note(const std::string& dokid) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokid;
        p.tip = "S";
        p.iznos = p.got = rt::Money::FromPara(37015);
        return p;
    }
};

const FpAckedLine kMleko{7, 1, rt::Money::FromPara(12000)};
const FpAckedLine kJaja{8, 2.5, rt::Money::FromPara(9990)};
const FpAckedLine kHleb{9, 2, rt::Money::FromPara(4500)};
const FpAckedLine kJajaLine1{8, 2.5, rt::Money::FromPara(9990), 1};

TEST_F(FiscalNoteTest, AcknowledgedLinesFollowTheDeviceInOrder) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    EXPECT_TRUE(vido::NoteAcked(dok, 0, kMleko));
    EXPECT_TRUE(vido::NoteAcked(dok, 1, kJaja));
    EXPECT_EQ(vido::NotedAcked(dok), (std::vector<FpAckedLine>{kMleko, kJaja}));
    // The note read back carries them; rewriting the note (the payment of a resumed
    // receipt) keeps them.
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    ASSERT_TRUE(vido::LoadPending("001", dok));
    EXPECT_EQ(vido::LoadPending("001", dok)->acked, (std::vector<FpAckedLine>{kMleko, kJaja}));
    // A receipt begun again from line 1 replaces what followed it.
    EXPECT_TRUE(vido::NoteAcked(dok, 1, kHleb));
    EXPECT_EQ(vido::NotedAcked(dok), (std::vector<FpAckedLine>{kMleko, kHleb}));
    // The rows carry their own oids from the shared sequence.
    EXPECT_EQ(Scalar("select count(distinct oid) from vido_fiskal_ack where dokid='" + dok + "'"),
              "2");
    // Dropping the note drops its lines; a line for a document with no note is not kept.
    ASSERT_TRUE(vido::DropPending("001", dok));
    EXPECT_TRUE(vido::NotedAcked(dok).empty());
    EXPECT_TRUE(vido::NoteAcked(dok, 0, kMleko));  // written with the next round trip
    EXPECT_TRUE(vido::NotedAcked(dok).empty());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_ack"), "0");
}

// Each sale command is noted as sent before it goes; the acknowledgement follows it.
TEST_F(FiscalNoteTest, SentCommandsAreNotedAheadOfTheirAcknowledgement) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    EXPECT_TRUE(vido::NoteSent(dok, 0, kMleko));
    EXPECT_TRUE(vido::NoteAcked(dok, 0, kMleko));
    EXPECT_TRUE(vido::NoteSent(dok, 1, kJaja));
    EXPECT_TRUE(vido::NoteAcked(dok, 1, kJaja));
    EXPECT_TRUE(vido::NoteSent(dok, 2, kHleb));  // its reply never came
    EXPECT_EQ(vido::NotedSent(dok), (std::vector<FpAckedLine>{kMleko, kJaja, kHleb}));
    const auto note = vido::LoadPending("001", dok);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->sent, (std::vector<FpAckedLine>{kMleko, kJaja, kHleb}));
    EXPECT_EQ(note->acked, (std::vector<FpAckedLine>{kMleko, kJaja}));
    // Sent again from command 1 on: what was sent and acknowledged from there is replaced.
    EXPECT_TRUE(vido::NoteSent(dok, 1, kHleb));
    EXPECT_EQ(vido::NotedSent(dok), (std::vector<FpAckedLine>{kMleko, kHleb}));
    EXPECT_EQ(vido::NotedAcked(dok), std::vector<FpAckedLine>{kMleko});
    EXPECT_EQ(Scalar("select count(distinct oid) from vido_fiskal_sent where dokid='" + dok + "'"),
              "2");
    ASSERT_TRUE(vido::DropPending("001", dok));
    EXPECT_TRUE(vido::NotedSent(dok).empty());
    EXPECT_FALSE(vido::NoteSent(dok, 0, kMleko));  // no note: nothing may be sent
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_sent"), "0");
}

// A whole document sent anew replaces what the note recorded as sent, unless a payment was
// recorded for the receipt: that payment may have finished it, and nothing is changed.
TEST_F(FiscalNoteTest, ADocumentIsNotRecordedAnewAfterAPayment) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    ASSERT_TRUE(vido::NoteSent(dok, 0, kHleb));
    ASSERT_TRUE(vido::NoteAcked(dok, 0, kHleb));
    const std::vector<FpAckedLine> document = {kMleko, kJajaLine1};
    EXPECT_EQ(vido::NoteDocumentSent(dok, document), vido::DocumentNoted::Written);
    EXPECT_EQ(vido::NotedSent(dok), document);
    EXPECT_TRUE(vido::NotedAcked(dok).empty());
    Exec("insert into vido_fiskal_pay (kid, dokid, red, vrsta, iznos) values ('001', '" + dok +
         "', 0, 'G', 370.15)");
    EXPECT_EQ(vido::NoteDocumentSent(dok, {kHleb}), vido::DocumentNoted::Paid);
    EXPECT_EQ(vido::NotedSent(dok), document);
    ASSERT_TRUE(vido::DropPending("001", dok));
    EXPECT_EQ(vido::NoteDocumentSent(dok, document), vido::DocumentNoted::Failed);  // no note
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_sent"), "0");
}

// A server that refuses the record says so: the driver sends nothing then.
TEST_F(FiscalNoteTest, ARefusedSentRecordIsReported) {
    const std::string dok = "002255000041";
    ASSERT_TRUE(vido::SavePending(Note(dok)));
    ASSERT_TRUE(vido::NoteSent(dok, 0, kMleko));
    Exec(vt::RefuseOnceSql("vido_fiskal_sent"));
    EXPECT_FALSE(vido::NoteSent(dok, 1, kJaja));
    // The refused statement changed nothing of what was noted before; the next one lands.
    EXPECT_EQ(vido::NotedSent(dok), std::vector<FpAckedLine>{kMleko});
    EXPECT_TRUE(vido::NoteSent(dok, 1, kJaja));
    EXPECT_EQ(vido::NotedSent(dok), (std::vector<FpAckedLine>{kMleko, kJaja}));
}

TEST_F(FiscalNoteTest, NotesOfOtherDocumentsAndRegistersStayApart) {
    ASSERT_TRUE(vido::SavePending(Note("002255000041")));
    ASSERT_TRUE(vido::SavePending(Note("002255000042")));
    EXPECT_TRUE(vido::NoteAcked("002255000041", 0, kMleko));
    EXPECT_TRUE(vido::NoteAcked("002255000042", 0, kHleb));
    SysPos->SetNoIVar("Kli_Sifra", "003");
    EXPECT_TRUE(vido::NoteAcked("002255000041", 1, kJaja));  // no note of that register
    EXPECT_TRUE(vido::NotedAcked("002255000041").empty());
    SysPos->SetNoIVar("Kli_Sifra", "001");
    EXPECT_EQ(vido::NotedAcked("002255000041"), std::vector<FpAckedLine>{kMleko});
    EXPECT_EQ(vido::NotedAcked("002255000042"), std::vector<FpAckedLine>{kHleb});
}

// The start-up closed the newest note's receipt in cash: the note's payment is what that close
// paid (a change given at the sale's payment is gone), and the close's amount is kept. Only
// an amount of a beginning of whole lines the note recorded as sent is the note's.
TEST(AckedPrefix, TheLinesMustBeginWithExactlyTheAcknowledgedOnes) {
    const FpAckedLine mlekoTwo{7, 2, rt::Money::FromPara(12000)};
    const FpAckedLine mlekoDearer{7, 1, rt::Money::FromPara(12100)};
    const FpAckedLine sok{10, 1, rt::Money::FromPara(12000)};
    constexpr std::optional<std::size_t> kNo;
    struct Case {
        const char* name;
        std::vector<FpAckedLine> acked, lines;
        std::optional<std::size_t> prefix;
    } cases[] = {
        {"nothing acknowledged", {}, {kMleko, kJaja}, 0},
        {"the first line", {kMleko}, {kMleko, kJaja}, 1},
        {"every line", {kMleko, kJaja}, {kMleko, kJaja}, 2},
        {"first line removed", {kMleko}, {kJaja, kHleb}, kNo},
        {"same amount, another article", {kMleko}, {sok, kJaja}, kNo},
        {"quantity changed", {kMleko}, {mlekoTwo, kJaja}, kNo},
        {"price changed", {kMleko}, {mlekoDearer, kJaja}, kNo},
        {"order changed", {kMleko, kJaja}, {kJaja, kMleko}, kNo},
        {"more acknowledged than the lines", {kMleko, kJaja}, {kMleko}, kNo},
    };
    for (const Case& c : cases) EXPECT_EQ(vido::AckedPrefix(c.acked, c.lines), c.prefix) << c.name;
}

}  // namespace
