// The fiscal note's acknowledged lines on a real database, through the program's connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/refuseonce.h"
#include "tests/support/relatatest.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/notebeginnings.h"
#include "vido/shell/tfpdriver.h"

namespace {

using vido::FpAckedLine;

class FiscalNoteTest : public vt::RelataTest {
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

    // The document's lines: quantity and price each, articles 000001, 000002, ... in order.
    void DocLines(const std::string& dokid,
                  const std::vector<std::pair<const char*, const char*>>& lines) {
        int n = 0;
        for (const auto& [kol, cena] : lines)
            Exec("insert into " + Year() +
                 ".vido_stav (kid, dokid, sifra, kol, cena) values ('001', '" + dokid +
                 "', '00000" + std::to_string(++n) + "', " + kol + ", " + cena + ")");
    }

    static std::string Year() { return "posl" + std::to_string(rt::Date::Today().Year()); }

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
TEST_F(FiscalNoteTest, AStartUpCloseBecomesTheNotesPayment) {
    const std::string dok = "002255000041";
    DocLines(dok, {{"1", "120"}, {"2.5", "99.90"}, {"2", "45"}});  // 120 + 249.75 + 90
    vido::PendingReceipt p = Note(dok);
    p.iznos = rt::Money::FromPara(45975);
    p.got = rt::Money::FromPara(100000);  // 1000.00 given, the rest change
    p.kre = rt::Money::FromPara(500);
    ASSERT_TRUE(vido::SavePending(p));
    ASSERT_TRUE(vido::NoteSent(dok, 0, kMleko));
    ASSERT_TRUE(vido::NoteAcked(dok, 0, kMleko));
    ASSERT_TRUE(vido::NoteSent(dok, 1, kJajaLine1));
    struct Case {
        const char* name;
        long long cash;
        bool noted;
    } cases[] = {
        // Not a beginning: another receipt's amount, or the whole sale while its last line
        // was never sent.
        {"another amount", 31000, false},
        {"the whole sale, its last line not sent", 45975, false},
        {"nothing", 0, false},
        {"the first line", 12000, true},
        {"the lines sent, the second not acknowledged", 36975, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vido::NoteClosedAtStart(rt::Money::FromPara(c.cash)), c.noted);
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        if (!c.noted) continue;
        EXPECT_EQ(note->got, rt::Money::FromPara(c.cash));
        EXPECT_EQ(note->cek + note->kre + note->ost, rt::Money());
        EXPECT_EQ(note->closedAtStart, rt::Money::FromPara(c.cash));
    }
    ASSERT_TRUE(vido::DropPending("001", dok));
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_start"), "0");
}

// A device whose day's takings grow by what it closes, told by the test: what PrintedByDevice
// reads of it.
class TakingsDevice : public vido::TFpDriver {
public:
    std::string ClassName() const override { return "TTakings"; }
    void Init(const vido::FpArgs&) override {}
    void Create(const vido::FpArgs&) override {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    std::pair<rt::Date, std::string> Vreme(const rt::Date& d, const std::string& t) override {
        return {d, t};
    }
    rt::Value Racun(QWidget*, const std::string&, vido::TType&) override { return {}; }
    long long ReceiptMark(const std::string&) override { return takings; }
    vido::FpPrinted Printed(long long mark, rt::Money amount) override {
        if (open) return vido::FpPrinted::Open;
        if (mark < 0 || takings < 0) return vido::FpPrinted::Unknown;
        if (takings == mark) return vido::FpPrinted::No;
        return takings - mark == amount.Para() ? vido::FpPrinted::Yes : vido::FpPrinted::Unknown;
    }
    long long takings = -1;
    bool open = false;
};

// What the device printed of a noted receipt: its own amount picks one beginning of the lines
// the note recorded as sent; the cashier chooses only where it gives none or two beginnings
// come to it, and then only among those.
TEST_F(FiscalNoteTest, TheDevicesAmountPicksOneBeginningOfTheSentLines) {
    using Kind = vido::NoteVerdict::Kind;
    const FpAckedLine kKesa{12, 1, rt::Money(), 2};  // a line of 0.00
    const FpAckedLine kHlebLine2{9, 2, rt::Money::FromPara(4500), 2};
    constexpr long long kNone = -1;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> doc;  // quantity, price
        std::vector<FpAckedLine> sent, acked;
        long long growth;  // the takings' growth since the mark; kNone: not known
        long long closedAtStart;
        bool open;
        Kind kind;
        std::size_t printed;               // lines of the beginning picked
        std::vector<std::size_t> choices;  // lines of the beginnings offered
    };
    const std::vector<std::pair<const char*, const char*>> three = {
        {"1", "120"}, {"2.5", "99.90"}, {"2", "45"}};
    const Case cases[] = {
        {"line 2 of 3 taken, not acknowledged",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         36975,
         kNone,
         false,
         Kind::Printed,
         2,
         {}},
        {"line 2 sent, not taken",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         12000,
         kNone,
         false,
         Kind::Printed,
         1,
         {}},
        {"nothing printed",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         0,
         kNone,
         false,
         Kind::Printed,
         0,
         {}},
        {"every line",
         three,
         {kMleko, kJajaLine1, kHlebLine2},
         {kMleko},
         45975,
         kNone,
         false,
         Kind::Printed,
         3,
         {}},
        {"still open", three, {kMleko}, {kMleko}, kNone, kNone, true, Kind::Open, 0, {}},
        {"closed at the start, no takings",
         three,
         {kMleko, kJajaLine1},
         {},
         kNone,
         36975,
         false,
         Kind::Printed,
         2,
         {}},
        // No amount: every beginning of the sent lines, never the whole sale not all sent.
        {"no amount",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         kNone,
         kNone,
         false,
         Kind::Ask,
         0,
         {0, 1, 2}},
        {"an amount no beginning has",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         20000,
         kNone,
         false,
         Kind::NoMatch,
         0,
         {}},
        {"the whole sale's amount, its last line never sent",
         three,
         {kMleko, kJajaLine1},
         {kMleko},
         45975,
         kNone,
         false,
         Kind::NoMatch,
         0,
         {}},
        {"two beginnings of one amount",
         {{"1", "120"}, {"2.5", "99.90"}, {"1", "0"}},
         {kMleko, kJajaLine1, kKesa},
         {kMleko},
         36975,
         kNone,
         false,
         Kind::Ask,
         0,
         {2, 3}},
        // A driver that records only what the device acknowledged: the whole sale too.
        {"acknowledged only, the whole sale",
         three,
         {},
         {kMleko},
         45975,
         kNone,
         false,
         Kind::Printed,
         3,
         {}},
    };
    int n = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0022550000" + std::to_string(++n);
        DocLines(dok, c.doc);
        vido::PendingReceipt p = Note(dok);
        p.iznos = p.got = rt::Money::FromPara(45975);
        p.mark = c.growth == kNone ? -1 : 500000;
        ASSERT_TRUE(vido::SavePending(p));
        for (std::size_t i = 0; i < c.sent.size(); ++i)
            ASSERT_TRUE(vido::NoteSent(dok, i, c.sent[i]));
        for (std::size_t i = 0; i < c.acked.size(); ++i)
            ASSERT_TRUE(vido::NoteAcked(dok, i, c.acked[i]));
        TakingsDevice fp;
        fp.takings = c.growth == kNone ? -1 : p.mark + c.growth;
        fp.open = c.open;
        if (c.closedAtStart != kNone) {
            ASSERT_TRUE(vido::NoteClosedAtStart(rt::Money::FromPara(c.closedAtStart)));
        }
        const auto note = vido::LoadPending("001", dok);
        ASSERT_TRUE(note);
        const vido::NoteVerdict v = vido::PrintedByDevice(fp, *note);
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind == Kind::Printed) {
            EXPECT_EQ(v.printed.lines, c.printed);
        }
        std::vector<std::size_t> offered;
        for (const vido::NotePrinted& b : v.choices) offered.push_back(b.lines);
        EXPECT_EQ(offered, c.choices);
        if (c.kind == Kind::NoMatch) {
            EXPECT_EQ(v.device, rt::Money::FromPara(c.growth));
        }
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
}

// The beginning's lines as the cashier reads them, and the others moved to the next document
// in one statement.
TEST_F(FiscalNoteTest, ABeginningsLinesAreNamedAndTheRestMove) {
    const std::string dok = "002255000041";
    Exec(
        "insert into artikli (sifra, orgsifra, naziv, cena) values ('000001', '000001', 'Mleko', "
        "120)");
    DocLines(dok, {{"1", "120"}, {"2.5", "99.90"}, {"2", "45"}});
    vido::PendingReceipt p = Note(dok);
    EXPECT_EQ(vido::BeginningLines(p, {2, rt::Money::FromPara(36975)}),
              (std::vector<std::string>{"Mleko 1.000 x 120.00", "000002 2.500 x 99.90"}));
    ASSERT_TRUE(relata::PGEXEC(nullptr, vido::MoveUnprintedSql(p, 2, "002255000042")));
    EXPECT_EQ(
        Rows("select dokid, kol::text from " + Year() + ".vido_stav order by dokid, dokstav"),
        (std::vector<std::vector<std::string>>{
            {"002255000041", "1.000"}, {"002255000041", "2.500"}, {"002255000042", "2.000"}}));
}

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
