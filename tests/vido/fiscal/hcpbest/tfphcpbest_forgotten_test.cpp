// The local XML service refusing a receipt for an article its device no longer knows,
// although the mirror says it holds it: the receipt's articles are programmed again and the
// document goes again once; a device that still refuses stops the receipt with its box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/fiscal/hcpbest/hcpbest_db_fixture.h"
#include "tests/vido/fiscal/saleslines.h"
#include "vido/shell/fiscalnote.h"

namespace {

using Kinds = std::vector<std::string>;

class HcpBestForgotten : public HcpBestDbTest {
protected:
    void SetUp() override {
        HcpBestDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120.50");
        Article("000002", "Hleb", 2, "45");
    }
    std::string Run(const std::string& dok, double izn, double got) {
        if (!vido::LoadPending("001", dok)) {
            vido::PendingReceipt note;
            note.kid = "001";
            note.dokid = dok;
            note.tip = "S";
            EXPECT_TRUE(vido::SavePending(note));
        }
        return Pairs(fp.Racun(&owner, dok, *Pay(izn, got)));
    }
    // The receipt's lines as stored and as the device's last receipt printed them.
    std::vector<std::string> Stored(const std::string& dok) {
        std::vector<std::string> out;
        for (const auto& r : Rows(vt::StoredSaleLinesSql(Year(), dok))) out.push_back(r[0]);
        return out;
    }
    std::vector<std::string> Printed() { return vt::LastPrintedSaleLines(sim.Device().Journal()); }
};

TEST_F(HcpBestForgotten, TheReceiptsArticlesAreProgrammedAgainOnce) {
    // One receipt each: Mleko gets 1, Hleb 2.
    Line("001255000001", "000001", "1", "120.50");
    ASSERT_NE(Run("001255000001", 120.5, 120.5).find("ZAVRSEN=.T."), std::string::npos);
    Line("001255000002", "000002", "1", "45");
    ASSERT_NE(Run("001255000002", 45, 45).find("ZAVRSEN=.T."), std::string::npos);
    ASSERT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"Hleb", "000002", "3", "2", "45.00", "true"},
                            {"Mleko", "000001", "2", "1", "120.50", "true"}}));
    // The device forgets Mleko (a reset); it still holds Hleb.
    ASSERT_TRUE(sim.Device().RemoveArticle(1));
    boxes.Clear();
    Sent();

    const std::string dok = "001255000003";
    Line(dok, "000001", "2", "120.50");
    Line(dok, "000002", "1", "45");
    const int closed = Closed();
    EXPECT_EQ(Run(dok, 286, 300),
              "IZN=28600;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=1400;ZAVRSEN=.T.;");
    // Mleko programmed again as the mirror holds it; Hleb, held, read back and left as it is.
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "RACUN", "N", "N", "ARTIKLI", "RACUN",
                             "STANJE_RACUNA", "PAY"}));
    EXPECT_NE(Last("N").find("PLU='2' DESC='Hleb'"), std::string::npos);
    EXPECT_EQ(sim.Device().FindArticle(1)->name, "Mleko");
    EXPECT_EQ(sim.Device().FindArticle(1)->price, rt::Money::FromPara(12050));
    EXPECT_EQ(Closed(), closed + 1);
    EXPECT_EQ(boxes.Take(), "");
    EXPECT_EQ(Printed(), Stored(dok));
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Mleko 2.000 x 120.50", "Hleb 1.000 x 45.00"}));
}

TEST_F(HcpBestForgotten, ADeviceThatStillRefusesStopsWithItsBox) {
    Line("001255000001", "000001", "1", "120.50");
    ASSERT_NE(Run("001255000001", 120.5, 120.5).find("ZAVRSEN=.T."), std::string::npos);
    boxes.Clear();
    Sent();
    vt::HcpBestFaults f;
    f.failCommand = "RACUN";
    f.failNumber = "18";
    f.failTimes = 2;
    sim.SetFaults(f);
    const std::string dok = "001255000002";
    Line(dok, "000001", "1", "120.50");
    const int closed = Closed();
    const std::string pairs = Run(dok, 120.5, 120.5);
    EXPECT_NE(pairs.find("ZAVRSEN=.F.;PREKID="), std::string::npos) << pairs;
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "RACUN", "N", "ARTIKLI", "RACUN"}));
    EXPECT_EQ(Closed(), closed);
    EXPECT_EQ(boxes.Take(),
              "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[18] Nepostojeći artikal. || "
              "Greska | Neuspesno slanje racuna");
    // What went out is in the note, never taken.
    EXPECT_EQ(vido::NotedSent(dok).size(), 1u);
    EXPECT_TRUE(vido::NotedAcked(dok).empty());
}

}  // namespace
