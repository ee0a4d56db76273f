// The payment parts of a fiscal note on a real database, through the program's connection:
// written before they go, the start-up's close among them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using rt::Money;
using vido::FpPaidPart;

Money Para(long long para) { return Money::FromPara(para); }

class FiscalNotePayTest : public vt::RegisterTest {
protected:
    // A sale of 370.15 paid as given.
    static vido::PendingReceipt Note(const std::string& dokid, long long got, long long cek,
                                     long long kre, long long ost) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokid;
        p.tip = "S";
        p.iznos = Para(37015);
        p.got = Para(got);
        p.cek = Para(cek);
        p.kre = Para(kre);
        p.ost = Para(ost);
        return p;
    }
};

const FpPaidPart kCash300{FpPaidPart::Cash, Para(30000)};
const FpPaidPart kCard70{FpPaidPart::Card, Para(7015)};
const FpPaidPart kCard300{FpPaidPart::Card, Para(30000)};
const FpPaidPart kCheque70{FpPaidPart::Cheque, Para(7015)};

TEST_F(FiscalNotePayTest, PartsAreRecordedInOrderOnlyForANote) {
    const std::string dok = "002255000041";
    EXPECT_FALSE(vido::NotePaid(dok, 0, {kCash300})) << "no note";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_pay"), "0");
    ASSERT_TRUE(vido::SavePending(Note(dok, 30000, 0, 7015, 0)));
    EXPECT_TRUE(vido::NotePaid(dok, 0, {kCash300, kCard70}));
    EXPECT_EQ(vido::NotedPaid(dok), (std::vector<FpPaidPart>{kCash300, kCard70}));
    EXPECT_EQ(Scalar("select count(distinct oid) from vido_fiskal_pay"), "2");
    // The card refused: the rest goes in cash after the part the device took.
    const FpPaidPart rest{FpPaidPart::Cash, Para(7015)};
    EXPECT_TRUE(vido::NotePaid(dok, 1, {rest}));
    EXPECT_EQ(vido::NotedPaid(dok), (std::vector<FpPaidPart>{kCash300, rest}));
    // Another register's note of that number is another note.
    SysPos->SetNoIVar("Kli_Sifra", "003");
    EXPECT_FALSE(vido::NotePaid(dok, 0, {kCard300}));
    SysPos->SetNoIVar("Kli_Sifra", "001");
    EXPECT_EQ(vido::NotedPaid(dok), (std::vector<FpPaidPart>{kCash300, rest}));
    // Rewriting the note keeps them; dropping it drops them.
    ASSERT_TRUE(vido::SavePending(Note(dok, 30000, 0, 7015, 0)));
    EXPECT_EQ(vido::NotedPaid(dok).size(), 2u);
    ASSERT_TRUE(vido::DropPending("001", dok));
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_pay"), "0");
}

// The start-up's close is recorded before it goes: a cash part after the parts the device
// took (those that, with the due, make the receipt an amount its sent lines come to), and
// what the close brings the receipt to.
TEST_F(FiscalNotePayTest, AStartUpCloseIsRecordedAfterThePartsTheDeviceTook) {
    const FpPaidPart cash70{FpPaidPart::Cash, Para(7015)};
    struct Case {
        const char* name;
        std::vector<FpPaidPart> parts;
        long long due;  // what the device says is still unpaid, paid in cash by the close
        std::vector<FpPaidPart> want;
        long long closedAtStart;
    } cases[] = {
        {"cash taken, the card not", {kCash300, kCard70}, 7015, {kCash300, cash70}, 37015},
        {"card taken, the cheque not", {kCard300, kCheque70}, 7015, {kCard300, cash70}, 37015},
        {"nothing taken", {kCash300, kCard70}, 37015, {{FpPaidPart::Cash, Para(37015)}}, 37015},
        {"an amount no part leaves", {kCash300, kCard70}, 5000, {kCash300, kCard70}, 5000},
        {"no parts recorded", {}, 7015, {}, 7015},
    };
    int n = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        ASSERT_TRUE(vido::SavePending(Note(dok, 30000, 0, 7015, 0)));
        ASSERT_TRUE(vido::NoteSent(dok, 0, {1, 1, Para(37015), 0}));
        ASSERT_TRUE(vido::NotePaid(dok, 0, c.parts));
        EXPECT_TRUE(vido::NoteClosingAtStart(Para(c.due)));
        EXPECT_EQ(vido::NotedPaid(dok), c.want);
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->closedAtStart, std::optional<Money>(Para(c.closedAtStart)));
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
    // No note: nothing of ours to record, and the close may go.
    EXPECT_TRUE(vido::NoteClosingAtStart(Para(7015)));
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_start"), "0");
}

}  // namespace
