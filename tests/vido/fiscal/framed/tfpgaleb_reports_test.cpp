// The daily report stored from the device's figures by TFpGaleb and TFpGen200, deleting all
// device articles with the mirror kept in step, and reading the device's articles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/framed/frameddrivers.h"

namespace {

using rt::Money;

// Amounts are given in para, so P(10000) is the 100.00 that comes back as iznos in the stored
// rows, and P(5000) is the 50.00 cash.
Money P(long long para) { return Money::FromPara(para); }

// One day on the device: a receipt of 100.00 paid 20 by card, 30 by cheque, 50 in cash.
template <class Driver>
void SellOneDay(Driver& fp, vt::FramedFiscalDevice& device) {
    // Article 1 has to be on the device before TrsLine(1, 1) sells one unit of it. Its price of
    // 100.00 becomes the day's total that each report stores.
    device.AddArticle(1, "\xC4", P(10000), "Roba");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(1, 1));
    // With a Galeb device the three amounts come back as gotovina 50.00, cek 30.00 and kartica
    // 20.00.
    ASSERT_TRUE(fp.TrsEnd(P(5000), P(3000), P(2000)));
}

template <class Driver>
class Reports : public FramedDbTest<Driver> {
protected:
    // Returns one row per stored report, joined to its document on kid and dokid and ordered by
    // dokid, so the first report is rows[0]. Every column is cast to text, so amounts compare as
    // "100.00". The indices are 0 dokid, 1 date, 2 broj, 3 iznos, 4 gotovina, 5 cek, 6 kartica, 7
    // t2, 8 t9, 9 vd and 10 tip.
    std::vector<std::vector<std::string>> Stored() {
        return this->Rows(
            "select r.dokid, to_char(r.datum, 'YYYY-MM-DD'), r.broj::text, r.iznos::text, "
            "r.gotovina::text, "
            "r.cek::text, r.kartica::text, r.t2::text, r.t9::text, d.vd, d.tip "
            "from " +
            this->Year() + ".vido_report r join " + this->Year() +
            ".vido_dok d on d.kid=r.kid and d.dokid=r.dokid order by r.dokid");
    }
};

using GalebReports = Reports<vt::Galeb>;
using Gen200Reports = Reports<vt::Gen200>;

TEST_F(GalebReports, DailyReportStoresTheDevicesFigures) {
    SellOneDay(fp, sim.Device());
    sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 12), "21:30:05");
    // Drains the sale's requests, so the Sent() after Izvestaj holds only the report's four: 62,
    // 110, 69:0A and 64.
    Sent();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0] + " " + sent[1] + " " + sent[2] + " " + sent[3], "62: 110: 69:0A 64:");
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    // The date is the device clock set above, not the host's date.
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"002250000001", "2026-12-12", "1", "100.00", "50.00",
                                        "30.00", "20.00", "100.00", "0.00", "250", "D"}));
}

TEST_F(GalebReports, NothingStoredWithoutTheClockOrTheZReport) {
    SellOneDay(fp, sim.Device());
    Sent();
    // Once the 62 request is refused, Izvestaj stops at once: only that one request goes out.
    sim.Device().SetRefused(62);
    EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "62:");

    // Refusing only the 69 request with data 0A lets 62 and 110 through. Nothing is stored and no
    // Z report is counted.
    sim.Device().SetRefused(69, "0A");
    EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
    sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1] + " " + sent[2], "110: 69:0A");
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(sim.Device().ZCount(), 0);

    // A failed day-sums read still stores the report, with the sums at 0.
    sim.Device().SetRefused(110);
    // Refusing 110 in place of 69 lets the report through. Iznos still reads 100.00, while
    // gotovina, cek and kartica fall to 0.
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3] + " " + rows[0][4] + " " + rows[0][5] + " " + rows[0][6],
              "100.00 0.00 0.00 0.00");
}

TEST_F(Gen200Reports, CardAndChequeFromTheirOwnFields) {
    struct Case {
        bool gen200Device;
        const char* cek;
        const char* kartica;
    } cases[] = {{true, "30.00", "20.00"}, {false, "20.00", "30.00"}};
    // Each case sells a day and stores a report, so the rows, ordered by dokid, follow the order
    // of the cases. Without Gen200 mode, cek and kartica come back swapped.
    for (const Case& c : cases) {
        sim.Device().SetGen200(c.gen200Device);
        SellOneDay(fp, sim.Device());
        EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    }
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i][4], "50.00");
        EXPECT_EQ(rows[i][5], cases[i].cek) << i;
        EXPECT_EQ(rows[i][6], cases[i].kartica) << i;
    }
    // The second report gets broj 2, one above the first.
    EXPECT_EQ(rows[1][2], "2");
}

TEST_F(GalebReports, DeletingAllArticlesKeepsTheTestArticleAndTheMirrorInStep) {
    sim.Device().AddArticle(1, "\xC0", P(100), "Jedan");
    sim.Device().AddArticle(2, "\xC0", P(100), "Dva");
    // The mirror gets two numbered rows and one row with no plu.
    Exec("insert into fp_artikli (naziv, plu) values ('Jedan', 1), ('Dva', 2), ('Novi', null)");
    sim.Device().SetRefused(107, "D2");
    fp.ArtikleBrisi();
    // There are three N reads for two articles, because the third record ends the list. The
    // refused D2 leaves Dva on the device and in the mirror.
    EXPECT_EQ(Only(Sent(), "107"), "107:I 107:F 107:N 107:N 107:N 107:D1 107:D2");
    EXPECT_EQ(Mirror().size(), 1u);  // Dva stays, Jedan and the unnumbered row are gone
    EXPECT_EQ(boxes.Messages().back().title, "Upozorenje");
    // The 65000 article is never sent a delete and stays on the device.
    EXPECT_EQ(sim.Device().Articles().count(65000), 1u);

    // SetRefused(0) lifts the refusal, so the second pass deletes Dva and empties the mirror. Only
    // the 65000 article is left.
    sim.Device().SetRefused(0);
    fp.ArtikleBrisi();
    EXPECT_TRUE(Mirror().empty());
    EXPECT_EQ(boxes.Messages().back().text, "Svi artikli iz FP-a su obrisani.");
    EXPECT_EQ(sim.Device().Articles().size(), 1u);

    // A list that cannot be read whole changes nothing.
    Exec("insert into fp_artikli (naziv, plu) values ('Tri', 3)");
    sim.Device().AddArticle(3, "\xC0", P(100), "Tri");
    // Refusing the N reads leaves the list unread, so neither Tri on the device nor its mirror row
    // is deleted.
    sim.Device().SetRefused(107, "N");
    fp.ArtikleBrisi();
    EXPECT_EQ(Mirror().size(), 1u);
    EXPECT_EQ(sim.Device().Articles().size(), 2u);
    EXPECT_EQ(boxes.Messages().back().title, "Upozorenje");
    EXPECT_EQ(boxes.Messages().back().text,
              "Operacija brisanja artikala nije uspela.\r\n"
              "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
              "Odaberite iz Opcija (FP-artikli) i pokusajte da sredite problem.\r\n"
              "Nista nije obrisano: lista artikala nije procitana do kraja.");
}

// A record the list left off (7 written "3": its number does not rise) stays on the device
// with the articles the device refused, and the warning names them; the others are deleted.
TEST_F(GalebReports, DeletingAllSaysWhatItCouldNotDelete) {
    for (const auto& [plu, name] :
         std::map<long long, std::string>{{1, "Jedan"}, {5, "Pet"}, {7, "Sedam"}, {9, "Devet"}})
        sim.Device().AddArticle(plu, "\xC0", P(100), name);
    // Article 7 is listed as "3", below the 5 before it.
    sim.Device().Model().ListAs(7, "3");
    sim.Device().SetRefused(107, "D5");
    Sent();
    fp.ArtikleBrisi();
    // Five N reads cover four records plus the end. No delete is sent for 7, and the delete of 5
    // is refused.
    EXPECT_EQ(Only(Sent(), "107"),
              "107:I 107:F 107:N 107:N 107:N 107:N 107:N 107:D1 107:D5 107:D9");
    std::vector<long long> held;
    for (const auto& [plu, a] : sim.Device().Articles()) held.push_back(plu);
    // The device keeps the refused 5, the unreadable 7 and the 65000 article.
    EXPECT_EQ(held, (std::vector<long long>{5, 7, 65000}));
    EXPECT_EQ(boxes.Messages().back().title, "Upozorenje");
    EXPECT_EQ(boxes.Messages().back().text,
              "Operacija brisanja artikala nije uspela.\r\n"
              "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
              "Odaberite iz Opcija (FP-artikli) i pokusajte da sredite problem.\r\n"
              "Uredjaj nije obrisao: \"5\" Pet.\r\n"
              "Nisu obrisani artikli koji se ne mogu procitati: \"3\" Sedam.");
}

using Screen = vt::ArticleScreen;

TEST_F(GalebReports, ReadingTheDevicesArticles) {
    sim.Device().AddArticle(4, "\x80", P(14990),
                            "\xDDokolada, mle\xFD"
                            "na");
    sim.Device().AddArticle(5, "Z", P(500), "Lj");
    Screen screen;
    // A row is put into Hs before the read. The silent read further down leaves Hs empty.
    screen.Hs().Append(rt::Value::List({"SIFRA"}), rt::Value::List({99}));
    fp.ArtikleCitaj(screen);
    vido::THash& hs = screen.Hs();
    ASSERT_EQ(hs.RowCount(), 3);
    hs.GoTop();
    EXPECT_EQ(hs.Get("SIFRA").Int(), 4);
    // The name comes back as text padded with spaces to 30 characters: 16 characters of name plus
    // 14 spaces.
    EXPECT_EQ(hs.Get("NAZIV").Text(), "Čokolada, mlečna" + std::string(14, ' '));
    EXPECT_EQ(hs.Get("TARIFA").Int(), 3);
    EXPECT_EQ(Money::FromValue(hs.Get("CENA")), P(14990));
    hs.Skip();
    // Article 5, given tax "Z", comes back with TARIFA -1.
    EXPECT_EQ(hs.Get("TARIFA").Int(), -1);
    EXPECT_FALSE(screen.ProgBar()->isVisible());
    // After the read the progress bar is hidden, with its maximum at 3.
    EXPECT_EQ(screen.ProgBar()->GetMax().Int(), 3);

    sim.SetFaults({.silent = true});
    fp.ArtikleCitaj(screen);
    EXPECT_TRUE(hs.Empty());
}

TEST(FramedRegistry, BothClassesByName) {
    vido::RegisterFramedDrivers();
    auto gen = vido::NewFpDriver("TFpGen200");
    ASSERT_TRUE(gen);
    EXPECT_EQ(gen->ClassName(), "TFpGen200");
    EXPECT_TRUE(dynamic_cast<vido::TFpGen200*>(gen.get()));
    // The lookup takes the class name in lower case. The Galeb driver is not a TFpGen200.
    auto galeb = vido::NewFpDriver("tfpgaleb", {{}, {}, 3, 9600, true});
    ASSERT_TRUE(galeb);
    EXPECT_FALSE(dynamic_cast<vido::TFpGen200*>(galeb.get()));
}

}  // namespace
