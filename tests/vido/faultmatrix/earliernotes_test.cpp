// Notes a register on the earlier version of the program left, met by this version. The
// database is the earlier version's (made by its install, earlierversion.h), its notes written
// with that version's statements; the upgrade then loads the later schema files, and this
// version closes the sale:
// - a beginning the earlier version decided and could not store (its note completed with how
//   many lines it printed) is stored as that beginning, for a sale and for a collection, and
//   a completed receipt whose lines it could not read is stored whole; nothing goes to the
//   device;
// - a note whose register did not record everything that went to the device (a folder
//   driver's without its sent lines, the XML service's without its payment, a framed driver's
//   without its sent commands) is not taken for "nothing reached the device": the device's
//   figures, then the cashier decide, and nothing prints twice;
// - a framed note with two lines sent and one printed, the device's receipt lost, is settled
//   as not finished and the paper it left explained.
// And a register still on the earlier version writes its note after the upgrade, on a
// database every other register shares: its insert names no writer, so the note is read as
// not known, and the same holds.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dbtest.h"
#include "tests/vido/faultmatrix/earlierversion.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/sale/collecting.h"
#include "vido/data/ttype.h"

namespace {

using namespace fm;

class EarlierNotes : public FaultMatrix {
protected:
    bool MakeDatabase(const std::string& name) override {
        return upgraded ? FaultMatrix::MakeDatabase(name) : earlier::MakeDatabase(name);
    }
    // The upgrade: the later schema files, loaded once each.
    void Upgrade() {
        ASSERT_FALSE(upgraded) << "loaded once";
        ASSERT_TRUE(earlier::Upgrade(DbName()));
        upgraded = true;
    }
    static std::string ThisYear() { return std::to_string(rt::Date::Today().Year()); }
    // A note of sale dokId as the earlier version fills it.
    static vido::PendingReceipt Note(const std::string& dokId, const std::string& tip) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokId;
        p.tip = tip;
        p.dokGodina = ThisYear();
        return p;
    }
    // The note completed with a beginning of amount `iznos` paid in cash, `lines` long (none:
    // its lines could not be read), as the earlier version wrote it before the store that
    // failed.
    void CompletedNote(const std::string& dokId, const std::string& tip, const std::string& iznos,
                       std::optional<std::size_t> lines, const std::string& got) {
        vido::PendingReceipt p = Note(dokId, tip);
        p.iznos = *rt::Money::FromNumeric(iznos);
        p.got = *rt::Money::FromNumeric(got);
        p.zavrsen = true;
        p.printedLines = lines;
        Exec(earlier::NoteSql(p));
    }
    // The register on the earlier version closes the sale on screen, paid 500.00 in cash: its
    // note written with its insert and the mark read from the device as it read it, then the
    // driver prints. This version's driver stands in for its own: the records it writes while
    // it prints are the earlier version's statements word for word. The program ends right
    // after, the receipt not settled.
    // beforePrint runs between the note and the print.
    void EarlierVersionCloses(const std::string& dokId,
                              const std::function<void()>& beforePrint = {}) {
        vido::PendingReceipt p = Note(dokId, "S");
        p.iznos = rt::Money::FromPara(19350);
        p.got = rt::Money::FromPara(50000);
        p.mark = driver->ReceiptMark(dokId);
        Exec(earlier::NoteSql(p));
        if (beforePrint) beforePrint();
        vido::TType pay;
        vido::PaymentOf(p, pay);
        auto script = Script();
        driver->Racun(window.get(), dokId, pay);
    }
    std::vector<std::vector<std::string>> Document(const std::string& dokId) {
        return Rows("select tip, iznos::text, pl_got::text, stt_fp::text from " + Year() +
                    ".vido_dok where dokid='" + dokId + "'");
    }
    std::vector<std::string> DocLinesOf(const std::string& dokId) {
        std::vector<std::string> out;
        for (const auto& r : Rows("select a.naziv, s.kol::text, s.cena::text from " + Year() +
                                  ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" +
                                  dokId + "' order by s.dokstav"))
            out.push_back(LineKey(r[0], Figure(r[1]), Figure(r[2])));
        return out;
    }

    // False: the database the earlier version's install made; true once the later schema
    // files are loaded (or, for a note written after the upgrade, from the start).
    bool upgraded = false;
};

// The earlier version stored "Stavka 1" (90.50 of 193.50) of a sale and its store failed: the
// note is completed at 90.50, one line printed, with the three lines still on the document.
// End stores that beginning without the device, the other lines going to the next receipt on
// screen.
TEST_F(EarlierNotes, ACompletedBeginningOfASaleIsStoredAsThatBeginning) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(61);
    const std::size_t journal = rig->Device().Journal().size();
    CompletedNote(dokId, "S", "90.50", 1, "90.50");
    ASSERT_NO_FATAL_FAILURE(Upgrade());
    EXPECT_EQ(Scalar("select zapis::text from vido_fiskal where dokid='" + dokId + "'"), "0")
        << "the upgrade marks the earlier note";
    boxes.Clear();
    End(*window);
    EXPECT_EQ(Document(dokId),
              (std::vector<std::vector<std::string>>{{"S", "90.50", "90.50", "true"}}));
    EXPECT_EQ(DocLinesOf(dokId), std::vector<std::string>{LineKey("Kafa 61", 2, 45.25)});
    EXPECT_NE(window->DokId, dokId) << "the next receipt on screen";
    EXPECT_EQ(DocLinesOf(window->DokId),
              (std::vector<std::string>{LineKey("Sok 61", 1, 70), LineKey("Sir 61", 0.5, 66)}))
        << "the other lines come back on screen";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent to the device";
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Stavka 1 racuna " + dokId + " (90.50 Din)"), std::string::npos)
        << told[0];
}

// The device completed the receipt and the earlier version could not read the document's
// lines to store it: its note is completed with the device's amount and no count of lines.
// End stores the whole sale as paid without the device, as the cashier was asked to.
TEST_F(EarlierNotes, ACompletedReceiptWhoseLinesWereNotReadIsStoredWhole) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(62);
    const std::size_t journal = rig->Device().Journal().size();
    CompletedNote(dokId, "S", "193.50", std::nullopt, "500");
    ASSERT_NO_FATAL_FAILURE(Upgrade());
    boxes.Clear();
    End(*window);
    EXPECT_EQ(Document(dokId),
              (std::vector<std::vector<std::string>>{{"S", "193.50", "500.00", "true"}}));
    EXPECT_EQ(DocLinesOf(dokId),
              (std::vector<std::string>{LineKey("Kafa 62", 2, 45.25), LineKey("Sok 62", 1, 70),
                                        LineKey("Sir 62", 0.5, 66)}));
    EXPECT_NE(window->DokId, dokId) << "the register goes on";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent to the device";
    // The cashier was told of the completion when its store failed: End stores it quietly.
    EXPECT_EQ(Told(), std::vector<std::string>{});
}

// The earlier version collected "Stavka 1" of three credit lines: its note completed at 90.50,
// one line printed, the copies it did not print taken back, the first credit line noted. End
// stores that collection and collects that credit line only; the register is not stuck.
TEST_F(EarlierNotes, ACompletedBeginningOfACollectionIsStoredAsThatCollection) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(63);
    const std::size_t journal = rig->Device().Journal().size();
    // The credit lines the collection copied; the copy of the first stays on the receipt.
    const std::vector<std::string> credit = vt::InsertCredit(
        [this](const std::string& sql) { return Scalar(sql); }, ThisYear(), "000061", "00042",
        {{"630001", 2, "45.25", "90.50"}, {"630002", 1, "70", "70"}, {"630003", 0.5, "66", "33"}},
        "001", "002");
    Exec("delete from " + Year() + ".vido_stav where dokid='" + dokId + "' and sifra<>'630001'");
    vido::PendingReceipt p = Note(dokId, "N");
    p.iznos = p.got = rt::Money::FromPara(9050);
    p.zavrsen = true;
    p.printedLines = 1;
    p.partner = "00042";
    p.godina = ThisYear();
    p.stavke = {std::stoll(credit[0])};
    Exec(earlier::NoteSql(p));
    ASSERT_NO_FATAL_FAILURE(Upgrade());
    window->Ds->ReFresh();
    End(*window);
    EXPECT_EQ(Document(dokId),
              (std::vector<std::vector<std::string>>{{"N", "90.50", "90.50", "true"}}));
    EXPECT_EQ(DocLinesOf(dokId), std::vector<std::string>{LineKey("Kafa 63", 2, 45.25)});
    EXPECT_EQ(Rows("select stt_ver::text from " + Year() +
                   ".vido_stav where dokid='002255000061' order by dokstav"),
              (std::vector<std::vector<std::string>>{{"false"}, {"true"}, {"true"}}))
        << "the printed credit line collected, the others still owed";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent to the device";
    EXPECT_NE(window->DokId, dokId) << "the register goes on";
}

// The earlier version sent two lines of a sale to the framed device, which printed the first
// and heard nothing more; its program ended, and the device lost the receipt it held (switched
// off). At the new start the device's figures show nothing finished: the note goes, the
// cashier is told the strip is no receipt, and End prints the sale once.
TEST_F(EarlierNotes, AFramedNoteOfTwoLinesSentOnePrintedIsExplained) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(64);
    ASSERT_TRUE(rig->SilentFromLine(2));
    ASSERT_NO_FATAL_FAILURE(EarlierVersionCloses(dokId));
    rig->Disarm();
    ASSERT_EQ(rig->Device().Lines().size(), 1u) << "the device printed line 1";
    rig->Device().Cancel();
    ASSERT_EQ(Scalar("select count(*) from vido_fiskal_sent where dokid='" + dokId + "'"), "2")
        << "two lines sent";
    ASSERT_NO_FATAL_FAILURE(Upgrade());
    boxes.Clear();
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    std::vector<std::string> explained;
    for (const std::string& text : Told())
        if (text.find("ta traka nije racun") != std::string::npos) explained.push_back(text);
    EXPECT_EQ(explained, std::vector<std::string>{
                             "Racun " + dokId +
                             " nije zavrsen na fiskalnom uredjaju, pa nije fiskalizovan i nije "
                             "upisan. Ako je uredjaj odstampao stavke, ta traka nije racun.\r\n"
                             "Prodaja je na ekranu sa svim stavkama: naplatite je sa End."});
    EXPECT_EQ(asked, "") << "the device's figures tell";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

// A class's receipt printed while the program did not learn so, and what its register did
// not record of it.
struct Untold {
    std::function<bool(vt::FaultRig&)> arm;
    const char* forget;
    bool figuresTell;  // the device's figures show what it printed: nobody is asked
    // Today's driver standing in for the earlier one records what only the upgrade has room
    // for (the Link's request with the time it was placed): the upgrade comes before it
    // prints, after the earlier version wrote its note.
    bool printsUpgraded = false;
};

Untold UntoldOf(const std::string& cls) {
    // The device program printed the request; its answer is lost. No sent lines recorded.
    if (cls == "TFpLink")
        return {[](vt::FaultRig& r) { return r.Arm(MatrixFault::CloseReplyDropped); },
                "delete from vido_fiskal_sent", false, true};
    // The service carried out the payment; its reply never came. No payment recorded.
    if (cls == "TFpHcpBest")
        return {[](vt::FaultRig& r) { return r.SilentAfterPayment(1, true); },
                "delete from vido_fiskal_pay", false};
    // The device closed the receipt; the program ended before it stored it. Only the
    // acknowledged lines recorded, no sent commands.
    return {[](vt::FaultRig& r) { return r.Arm(MatrixFault::CloseReplyDropped); },
            "delete from vido_fiskal_sent", true};
}

// The device printed the sale, the program did not learn so or ended before it stored it,
// and its note lacks records of what went: at the new start the device's figures decide, or,
// where they cannot tell, the cashier answers from the paper; the sale is stored once, never
// printed again.
class EarlierUntold : public EarlierNotes {
protected:
    void Cell() {
        const std::string cls = GetParam();
        const Untold u = UntoldOf(cls);
        ASSERT_NO_FATAL_FAILURE(StartRig(cls));
        const std::string dokId = OpenSale(65);
        untold = !u.figuresTell;
        ASSERT_TRUE(u.arm(*rig));
        ASSERT_NO_FATAL_FAILURE(EarlierVersionCloses(dokId, [&] {
            if (u.printsUpgraded && !upgraded) Upgrade();
        }));
        rig->Disarm();
        ASSERT_EQ(Closed(), 1u) << "the device printed the sale";
        Exec(u.forget);
        if (!upgraded) {
            ASSERT_NO_FATAL_FAILURE(Upgrade());
        }
        EXPECT_EQ(Scalar("select zapis::text from vido_fiskal where dokid='" + dokId + "'"), "0")
            << "a note of the earlier version's is read as not known";
        asked.clear();
        ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
        EXPECT_EQ(asked, u.figuresTell ? "" : "Da") << "the cashier answered from the paper";
        EXPECT_EQ(Closed(), 1u) << "printed once";
        JournalAgrees(dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }
};

// The note written on the earlier version's database, the upgrade loaded after it.
TEST_P(EarlierUntold, TheNoteIsNotTakenForNothingSent) { Cell(); }

// The register still on the earlier version writes its note after the upgrade, on the
// database the upgraded registers share.
class WrittenAfterTheUpgrade : public EarlierUntold {
protected:
    WrittenAfterTheUpgrade() { upgraded = true; }
};

TEST_P(WrittenAfterTheUpgrade, TheNoteIsReadAsNotKnown) { Cell(); }

INSTANTIATE_TEST_SUITE_P(Untold, EarlierUntold,
                         testing::Values("TFpLink", "TFpHcpBest", "TFpGaleb"), ClassOf);
INSTANTIATE_TEST_SUITE_P(Untold, WrittenAfterTheUpgrade,
                         testing::Values("TFpLink", "TFpHcpBest", "TFpGaleb"), ClassOf);

}  // namespace
