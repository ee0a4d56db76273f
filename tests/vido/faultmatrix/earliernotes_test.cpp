// Notes an earlier version of the program left, met after the upgrade. The note table is
// brought back to the shape the earlier version wrote (the columns the later schema files add
// dropped) and the note is as that version left it; then those files are loaded as an upgrade
// loads them, and this version closes the sale:
// - a beginning the earlier version decided and could not store (its note completed, its
//   amount the beginning's, nothing saying how many lines) is stored as that beginning, for a
//   sale and for a collection, and nothing goes to the device;
// - a folder driver's note without its sent lines and the XML service's without its payment
//   (the earlier version recorded neither) are not taken for "nothing reached the device":
//   the device's figures, then the cashier decide, and nothing prints twice.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/dbtest.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/sale/collecting.h"

namespace {

using namespace fm;

// The schema files the upgrade brings, in the order it loads them.
const char* const kUpgrade[] = {"64_fiscal_opened.sql", "65_fiscal_recorded.sql"};

class EarlierNotes : public FaultMatrix {
protected:
    // The note table as the earlier version's schema made it.
    void EarlierSchema() {
        Exec(
            "alter table vido_fiskal drop column otvoren, drop column odstampano, "
            "drop column zapis");
    }
    // The upgrade: the later schema files, loaded once each.
    void Upgrade() {
        for (const char* file : kUpgrade) {
            const std::string text = vt::SchemaFile(file);
            ASSERT_FALSE(text.empty()) << file;
            ASSERT_TRUE(vt::RunSql(DbName(), text)) << file;
        }
    }
    // A note completed with the beginning of amount `iznos` paid in cash, as the earlier
    // version wrote it before the store that failed.
    void CompletedNote(const std::string& dokId, const std::string& tip, const std::string& iznos) {
        Exec(
            "insert into vido_fiskal (kid,dokid,tip,iznos,pl_got,zavrsen,fp_mark,dok_godina) "
            "values ('001','" +
            dokId + "','" + tip + "'," + iznos + "," + iznos + ",true,-1,'" +
            std::to_string(rt::Date::Today().Year()) + "')");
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
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const auto& m : boxes.Messages()) out.push_back(m.text);
        return out;
    }
};

// The earlier version stored "Stavka 1" (90.50 of 193.50) of a sale and its store failed: the
// note is completed at 90.50 with the three lines still on the document. End stores that
// beginning without the device, the other lines going to the next receipt on screen.
TEST_F(EarlierNotes, ACompletedBeginningOfASaleIsStoredAsThatBeginning) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(61);
    const std::size_t journal = rig->Device().Journal().size();
    EarlierSchema();
    CompletedNote(dokId, "S", "90.50");
    Upgrade();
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

// The earlier version collected "Stavka 1" of three credit lines: its note completed at 90.50,
// the copies it did not print taken back, the first credit line noted. End stores that
// collection and collects that credit line only; the register is not stuck.
TEST_F(EarlierNotes, ACompletedBeginningOfACollectionIsStoredAsThatCollection) {
    ASSERT_NO_FATAL_FAILURE(StartRig("TFpGaleb"));
    const std::string dokId = OpenSale(63);
    const std::size_t journal = rig->Device().Journal().size();
    // The credit lines the collection copied; the copy of the first stays on the receipt.
    const std::vector<std::string> credit = vt::InsertCredit(
        [this](const std::string& sql) { return Scalar(sql); },
        std::to_string(rt::Date::Today().Year()), "000061", "00042",
        {{"630001", 2, "45.25", "90.50"}, {"630002", 1, "70", "70"}, {"630003", 0.5, "66", "33"}},
        "001", "002");
    Exec("delete from " + Year() + ".vido_stav where dokid='" + dokId + "' and sifra<>'630001'");
    EarlierSchema();
    CompletedNote(dokId, "N", "90.50");
    Exec("update vido_fiskal set partner='00042', godina='" +
         std::to_string(rt::Date::Today().Year()) + "' where dokid='" + dokId + "'");
    Exec("insert into vido_fiskal_stav (kid,dokid,stav_oid) values ('001','" + dokId + "'," +
         credit[0] + ")");
    Upgrade();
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

// A sale whose receipt the device program printed while its answer was lost, the program
// ended before it learned so; the earlier version recorded no sent lines (a folder driver) or
// no payment (the XML service). At the new start the device's figures cannot tell: the cashier
// answers from the paper, and the sale is stored once, never printed again.
class EarlierUntold : public EarlierNotes {
protected:
    // arm: the device prints the sale and the program does not learn so.
    void Cell(const char* cls, const char* forget, const std::function<bool()>& arm) {
        ASSERT_NO_FATAL_FAILURE(StartRig(cls));
        const std::string dokId = OpenSale(65);
        untold = true;
        ASSERT_TRUE(arm());
        End(*window);
        rig->Disarm();
        ASSERT_EQ(Closed(), 1u) << "the device printed the sale";
        ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1")
            << "its note stays";
        // What the earlier version did not record.
        Exec(forget);
        EarlierSchema();
        Upgrade();
        asked.clear();
        ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
        EXPECT_EQ(asked, "Da") << "the cashier answered from the paper";
        EXPECT_EQ(Closed(), 1u) << "printed once";
        JournalAgrees(dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }
};

// The device program printed the request; its answer is lost.
TEST_F(EarlierUntold, AFolderDriversNoteWithoutItsSentLines) {
    Cell("TFpLink", "delete from vido_fiskal_sent",
         [this] { return rig->Arm(MatrixFault::CloseReplyDropped); });
}

// The service carried out the payment; its reply never came.
TEST_F(EarlierUntold, TheXmlServicesNoteWithoutItsPayment) {
    Cell("TFpHcpBest", "delete from vido_fiskal_pay",
         [this] { return rig->SilentAfterPayment(1, true); });
}

}  // namespace
