// The device's article list holding numbers no article has ("5.5", "1e1", "-3", "", a number
// past every device's range), on every class whose list carries its numbers as text, read
// through the device-articles screen: those articles are left off the list with one box that
// names them, nothing is sent to the device for them, and deleting all articles deletes only
// those listed and says that it did not delete all.
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/data/thash.h"
#include "vido/fiscal/tfpartikli.h"

namespace {

using namespace fm;

// The classes whose article list gives each number as the device writes it (the HCP's list
// carries binary numbers, the PosNet's names, the Colibri has none).
const std::vector<std::string> kListingByNumber = {"TFpGaleb",    "TFpGen200n", "TGpGaleb",
                                                   "TGpGaleb350", "TFp600",     "TFpDp25",
                                                   "TFpComTrade", "TFpLink",    "TFpHcpBest"};

const std::vector<std::string> kBad = {"5.5", "1e1", "-3", "", "99999999999999999999"};

const char* const kUnlistedBox =
    "Paznja | Uredjaj je dao artikle koji se ne mogu procitati (broj artikla: \"5.5\", \"1e1\", "
    "\"-3\", \"\", \"99999999999999999999\"). Broj artikla mora biti ceo broj od 0 do "
    "9999999999999, a naziv, cena i poreska grupa ispravni. Ti artikli nisu na listi, pa im se "
    "odavde nista ne salje: sredite ih na samom uredjaju.";

class ArticleList : public RiggedMatrix {
protected:
    std::vector<long long> Listed(vido::TFpArtikli& dlg) {
        std::vector<long long> out;
        vido::THash& hs = dlg.Hs();
        for (long r = 1; r <= hs.RowCount(); ++r) out.push_back(hs.Cell(r, 1).Int());
        return out;
    }
    std::vector<long long> Held() {
        std::vector<long long> out;
        for (const auto& [plu, a] : rig->Device().Articles()) out.push_back(plu);
        return out;
    }
};

TEST_P(ArticleList, NumbersNoArticleHasAreLeftOffWithAMessage) {
    vt::FiscalDeviceModel& device = rig->Device();
    device.RemoveAllArticles();
    // The cut numbers of the bad ones (5, 1, 10, 3) are real articles here.
    const std::map<long long, std::string> listed = {
        {1, "Jaje"}, {3, "Tri"}, {5, "Hleb"}, {10, "Deset"}};
    for (const auto& [plu, name] : listed)
        device.SetArticle(plu, {name, "3", rt::Money::FromPara(100), "", 0});
    for (std::size_t i = 0; i < kBad.size(); ++i) {
        const long long plu = 101 + static_cast<long long>(i);
        device.SetArticle(plu, {"Los " + std::to_string(i), "3", rt::Money::FromPara(100), "", 0});
        device.ListAs(plu, kBad[i]);
    }
    driver = NewDriver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    vido::TFpArtikli dlg;
    dlg.Create();
    dlg.Fp = driver.get();
    dlg.show();
    boxes.Clear();

    QTest::mouseClick(dlg.BtnUcitaj, Qt::LeftButton);
    EXPECT_EQ(Listed(dlg), (std::vector<long long>{1, 3, 5, 10}));
    EXPECT_EQ(boxes.Take(), kUnlistedBox);
    EXPECT_EQ(Held(), (std::vector<long long>{1, 3, 5, 10, 101, 102, 103, 104, 105}));
    // (Asked of the class's own driver: the watching one does not pass it on.)
    if (!rig->NewDriver()->DeletesOneArticle()) return;

    vt::ModalScript script;
    script.Press("Da");
    QTest::mouseClick(dlg.BtnBrisiSve, Qt::LeftButton);
    EXPECT_EQ(Held(), (std::vector<long long>{101, 102, 103, 104, 105}))
        << "only the listed articles deleted, each by its own number";
    EXPECT_EQ(
        boxes.Take(),
        std::string("Upozorenje | Operacija brisanja artikala nije uspela.\r\n"
                    "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
                    "Pokusajte sa izradom Dnevnog izvesta i ponavljanjem ove operacije. || ") +
            kUnlistedBox);
    EXPECT_TRUE(Listed(dlg).empty());
}

std::string ClassOf(const testing::TestParamInfo<std::string>& cell) { return cell.param; }

INSTANTIATE_TEST_SUITE_P(ByNumber, ArticleList, testing::ValuesIn(kListingByNumber), ClassOf);

}  // namespace
