// The device's article list holding numbers no article has ("5.5", "1e1", "-3", "", a number
// past every device's range), on every class whose list carries its numbers as text, read
// through the device-articles screen: those articles are left off the list with one box that
// names them, nothing is sent to the device for them, and deleting all articles deletes only
// those listed and says that it did not delete all.
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/fiscal/screendelete.h"
#include "tests/vido/fiscal/screendriver.h"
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

// The box after a reading that left off these records ("\"number\" name, ...").
std::string UnlistedBox(const std::string& records) {
    return "Paznja | Uredjaj je dao artikle koji se ne mogu procitati: " + records +
           ".\r\nBroj artikla mora biti ceo broj od 0 do 9999999999999 (kod uredjaja koji daje "
           "artikle po rastucim brojevima i veci od prethodnog), a naziv bez kontrolnih znakova, "
           "cena i poreska grupa ispravni.\r\nTi artikli nisu na listi i za njih nista nije "
           "obrisano: sredite ih na samom uredjaju, pa pritisnite \"Ucitaj\".";
}

// The warning after deleting all, when it could not delete these records.
std::string NotDeletedBox(const std::string& records) {
    return "Upozorenje | Operacija brisanja artikala nije uspela.\r\n"
           "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
           "Pokusajte sa izradom Dnevnog izvesta i ponavljanjem ove operacije.\r\n"
           "Nisu obrisani artikli koji se ne mogu procitati: " +
           records + ".";
}

const std::string kUnlistedBox = UnlistedBox(
    "\"5.5\" Los 0, \"1e1\" Los 1, \"-3\" Los 2, \"\" Los 3, "
    "\"99999999999999999999\" Los 4");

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
    EXPECT_EQ(boxes.Take(), NotDeletedBox("\"5.5\" Los 0, \"1e1\" Los 1, \"-3\" Los 2, \"\" Los 3, "
                                          "\"99999999999999999999\" Los 4") +
                                " || " + kUnlistedBox);
    EXPECT_TRUE(Listed(dlg).empty());
}

// The class's driver as the screen holds it, each delete the screen asks for written down.
class Recording : public vt::ScreenDriver {
public:
    explicit Recording(vido::TFpDriver& inner) : inner_(inner) {}
    void ArtikleCitaj(vido::FpArticleScreen& screen) override { inner_.ArtikleCitaj(screen); }
    bool DeletesOneArticle() const override { return inner_.DeletesOneArticle(); }
    bool ArtikalBrisi(long long plu, const std::string& naziv) override {
        asked.push_back(plu);
        return inner_.ArtikalBrisi(plu, naziv);
    }
    std::vector<long long> asked;

private:
    vido::TFpDriver& inner_;
};

// The classes that give their list by rising number, read article after article.
const std::vector<std::string> kRising = {"TFpGaleb",    "TFpGen200n", "TGpGaleb",
                                          "TGpGaleb350", "TFp600",     "TFpHcp"};

struct OnDevice {
    long long plu;
    std::string name;
    std::string written;  // the number as the list writes it; empty: its digits
};

struct ListCase {
    const char* name;
    std::vector<OnDevice> device;
    bool risingOnly;  // a case of the lists read by rising number
    bool written;     // the case needs numbers written otherwise than their digits
    std::vector<long long> listed;
    std::string told;              // the records the reading names, as the box writes them
    long long deleteOne;           // the row "Obrisi" deletes
    std::vector<long long> asked;  // what "Obrisi sve" asks the driver to delete
    std::vector<long long> stays;  // what the device holds after it
    std::vector<long long> relisted;
    std::string retold;  // what the reading after it names
};

const ListCase kListCases[] = {
    // The device writes its article 7 as "3": left off, 9 after it still listed.
    {"a number that does not rise",
     {{1, "Jedan", ""}, {5, "Pet", ""}, {7, "Sedam", "3"}, {9, "Devet", ""}},
     true,
     true,
     {1, 5, 9},
     "\"3\" Sedam",
     5,
     {1, 9},
     {7},
     // Alone on the device, "3" rises: nothing tells that it is not 3.
     {3},
     ""},
    // Never read as 5, 1 or 9999999999999; "8.000" is 8.
    {"long fractions",
     {{1, "Jedan", ""},
      {5, "Pet", ""},
      {8, "Osam", "8.000"},
      {101, "Cetiri", "4.99999999999999999"},
      {102, "Nula", "0.99999999999999999"},
      {103, "Velik", "9999999999998.9999"}},
     false,
     true,
     {1, 5, 8},
     "\"4.99999999999999999\" Cetiri, \"0.99999999999999999\" Nula, \"9999999999998.9999\" "
     "Velik",
     5,
     {1, 8},
     {101, 102, 103},
     {},
     "\"4.99999999999999999\" Cetiri, \"0.99999999999999999\" Nula, \"9999999999998.9999\" "
     "Velik"},
    {"control characters in a name",
     {{1, "Jedan", ""},
      {2,
       "Dv\x07"
       "a",
       ""},
      {3, "Tri", ""},
      {4, "Cetiri", ""}},
     false,
     false,
     {1, 3, 4},
     "\"2\" Dv?a",
     3,
     {1, 4},
     {2},
     {},
     "\"2\" Dv?a"},
};

std::string CaseName(const char* name) {
    std::string s = name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// A table of records that do not read among good ones, per class: what is listed, what the
// cashier is told, what "Obrisi" and "Obrisi sve" ask the device to delete and what stays.
class ArticleTable : public ArticleList {};

TEST_P(ArticleTable, RecordsThatDoNotReadAmongGoodOnes) {
    const bool rising = std::find(kRising.begin(), kRising.end(), GetParam()) != kRising.end();
    const bool byText = GetParam() != "TFpHcp";  // the HCP's list carries binary numbers
    const bool deletes = rig->NewDriver()->DeletesOneArticle();
    // A reading's boxes: the HCP's list ends where the device refuses to go on, in its own
    // box; then the records left off.
    auto reading = [this](const std::string& records) {
        std::vector<std::string> shown;
        if (GetParam() == "TFpHcp")
            shown.push_back(
                "Greska [TFpHcp:13] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal");
        if (!records.empty()) shown.push_back(UnlistedBox(records));
        return shown;
    };
    auto joined = [](const std::vector<std::string>& shown) {
        std::string text;
        for (const std::string& b : shown) text += (text.empty() ? "" : " || ") + b;
        return text;
    };
    vt::FiscalDeviceModel& device = rig->Device();
    driver = NewDriver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    Recording fp(*driver);
    for (const ListCase& c : kListCases) {
        if ((c.risingOnly && !rising) || (c.written && !byText)) continue;
        SCOPED_TRACE(CaseName(c.name));
        device.RemoveAllArticles();
        for (const OnDevice& h : c.device) {
            device.SetArticle(h.plu, {h.name, "3", rt::Money::FromPara(100), "", 0});
            device.ListAs(h.plu, h.written.empty() ? std::to_string(h.plu) : h.written);
        }
        vido::TFpArtikli dlg;
        dlg.Create();
        dlg.Fp = &fp;
        dlg.show();
        boxes.Clear();
        fp.asked.clear();

        QTest::mouseClick(dlg.BtnUcitaj, Qt::LeftButton);
        EXPECT_EQ(Listed(dlg), c.listed);
        EXPECT_EQ(boxes.Take(), joined(reading(c.told)));
        if (!deletes) continue;

        std::vector<long long> held = Held();
        EXPECT_TRUE(vt::DeleteOnScreen(dlg, c.deleteOne));
        EXPECT_EQ(fp.asked, std::vector<long long>{c.deleteOne});
        held.erase(std::find(held.begin(), held.end(), c.deleteOne));
        EXPECT_EQ(Held(), held) << "the article of that number deleted, none other";
        EXPECT_EQ(boxes.Take(), "");

        fp.asked.clear();
        vt::ModalScript script;
        script.Press("Da");
        QTest::mouseClick(dlg.BtnBrisiSve, Qt::LeftButton);
        EXPECT_EQ(fp.asked, c.asked) << "only the listed articles, each by its own number";
        EXPECT_EQ(Held(), c.stays);
        std::vector<std::string> afterAll = reading(c.retold);
        afterAll.insert(afterAll.begin(), NotDeletedBox(c.told));
        EXPECT_EQ(boxes.Take(), joined(afterAll));
        EXPECT_EQ(Listed(dlg), c.relisted);
    }
}

INSTANTIATE_TEST_SUITE_P(ByNumber, ArticleList, testing::ValuesIn(kListingByNumber), ClassOf);

std::vector<std::string> WithLists() {
    std::vector<std::string> classes = kListingByNumber;
    classes.push_back("TFpHcp");
    return classes;
}
INSTANTIATE_TEST_SUITE_P(EveryList, ArticleTable, testing::ValuesIn(WithLists()), ClassOf);

}  // namespace
