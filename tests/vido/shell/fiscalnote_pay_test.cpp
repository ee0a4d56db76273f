// The payment parts of a fiscal note on a real database, through the program's connection:
// written before they go, and what a start-up close after some of them makes of the payment.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/relatatest.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using rt::Money;
using vido::FpPaidPart;

Money Para(long long para) { return Money::FromPara(para); }

class FiscalNotePayTest : public vt::RelataTest {
protected:
    void SetUp() override {
        vt::RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        const std::string year = std::to_string(rt::Date::Today().Year());
        relata::PGEXEC(conn, "set search_path to public, root, funkcije, posl" + year + ";");
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysApp->SetNoIVar("Godina", year);
    }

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

TEST_F(FiscalNotePayTest, AStartUpCloseAfterSomePartsPaysWhatTheDeviceTook) {
    struct Case {
        const char* name;
        long long got, cek, kre, ost;  // the cashier's payment
        std::vector<FpPaidPart> parts;
        long long closed;  // what the start-up's close paid in cash
        bool noted;
        long long wantGot, wantCek, wantKre, wantOst;
        long long closedAtStart;  // -1: none
    } cases[] = {
        {"cash taken, the card not",
         30000,
         0,
         7015,
         0,
         {kCash300, kCard70},
         7015,
         true,
         37015,
         0,
         0,
         0,
         37015},
        {"card taken, the cheque not",
         0,
         7015,
         30000,
         0,
         {kCard300, kCheque70},
         7015,
         true,
         7015,
         0,
         30000,
         0,
         37015},
        {"nothing taken",
         30000,
         0,
         7015,
         0,
         {kCash300, kCard70},
         37015,
         true,
         37015,
         0,
         0,
         0,
         37015},
        {"an amount no part leaves",
         30000,
         0,
         7015,
         0,
         {kCash300, kCard70},
         5000,
         false,
         30000,
         0,
         7015,
         0,
         -1},
        {"no parts recorded", 30000, 0, 7015, 0, {}, 7015, false, 30000, 0, 7015, 0, -1},
    };
    int n = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        ASSERT_TRUE(vido::SavePending(Note(dok, c.got, c.cek, c.kre, c.ost)));
        // The sale's one line: a close at the start is this receipt's only when the amount
        // the device took is a beginning of its lines, here the whole sale.
        ASSERT_TRUE(relata::PGEXEC(conn,
                                   "insert into vido_stav (kid,dokid,sifra,kol,cena,iznos) values "
                                   "('001','" +
                                       dok + "','000001',1,370.15,370.15);"));
        ASSERT_EQ(vido::NotePaid(dok, 0, c.parts), true);
        EXPECT_EQ(vido::NoteClosedAtStartPaid(Para(c.closed)), c.noted);
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        EXPECT_EQ(std::vector<Money>({note->got, note->cek, note->kre, note->ost}),
                  std::vector<Money>(
                      {Para(c.wantGot), Para(c.wantCek), Para(c.wantKre), Para(c.wantOst)}));
        EXPECT_EQ(note->closedAtStart,
                  c.closedAtStart < 0 ? std::nullopt : std::optional<Money>(Para(c.closedAtStart)));
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
}

// A cheque part carries the transfer too: taken whole, the cashier's split of it stays.
TEST(PaidBeforeClose, AChequePartTakenWholeKeepsTheTransfer) {
    vido::PendingReceipt p;
    p.iznos = Para(37015);
    p.got = Para(20000);
    p.cek = Para(10000);
    p.ost = Para(7015);
    const std::vector<FpPaidPart> parts = {{FpPaidPart::Cheque, Para(17015)},
                                           {FpPaidPart::Cash, Para(20000)}};
    ASSERT_TRUE(vido::PaidBeforeClose(p, parts, Para(20000)));
    EXPECT_EQ(std::vector<Money>({p.got, p.cek, p.kre, p.ost}),
              std::vector<Money>({Para(20000), Para(10000), Money(), Para(7015)}));
}

}  // namespace
