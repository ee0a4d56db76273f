// Deleting device articles through the device-articles screen on the framed driver: every
// number the list holds reaches the device whole, never cut to another article's number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "tests/vido/fiscal/screendelete.h"

namespace {

class ScreenDelete : public FramedDbTest<vt::Galeb> {
protected:
    void SetUp() override {
        FramedDbTest<vt::Galeb>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dlg = new vido::TFpArtikli();
        dlg->Create();
        dlg->Fp = &fp;
        dlg->show();
    }
    void TearDown() override {
        delete dlg;
        FramedDbTest<vt::Galeb>::TearDown();
    }
    std::vector<long long> DeviceNumbers() {
        std::vector<long long> out;
        for (const auto& [plu, a] : sim.Device().Model().Articles()) out.push_back(plu);
        return out;
    }

    vido::TFpArtikli* dlg = nullptr;
};

TEST_F(ScreenDelete, EveryListedNumberReachesTheDeviceWhole) {
    // 1316134911 and 0 are what 9999999999999 and 4294967296 became cut to 32 bits.
    std::vector<long long> held = {7, 1316134911, 2147483648LL, 4294967296LL, 9999999999999LL};
    sim.Device().Model().RemoveAllArticles();
    for (long long plu : held)
        sim.Device().Model().SetArticle(
            plu, {"Artikal " + std::to_string(plu), "\xC0", rt::Money::FromPara(100), "", 0});
    QTest::mouseClick(dlg->BtnUcitaj, Qt::LeftButton);
    ASSERT_EQ(dlg->Hs().RowCount(), 5);
    Sent();

    struct Case {
        long long plu;
        std::string sent;  // the delete request the device gets; "" for none
        std::string box;   // the message shown; "" for none
    };
    const std::vector<Case> cases = {
        {2147483648LL, "107:D2147483648", ""},
        {4294967296LL, "107:D4294967296", ""},
        {9999999999999LL, "107:D9999999999999", ""},
        {10000000000000LL, "",
         "Paznja | Broj artikla 10000000000000 nije u opsegu brojeva koje uredjaj TFpGaleb prima "
         "(1 do 9999999999999). Uredjaju nije poslato nista."},
        {-2147483648LL, "",
         "Paznja | Broj artikla -2147483648 nije u opsegu brojeva koje uredjaj TFpGaleb prima "
         "(1 do 9999999999999). Uredjaju nije poslato nista."},
    };
    for (const Case& c : cases) {
        const bool gone = vt::DeleteOnScreen(*dlg, c.plu);
        EXPECT_EQ(Only(Sent(), "107"), c.sent) << c.plu;
        EXPECT_EQ(boxes.Take(), c.box) << c.plu;
        EXPECT_EQ(gone, !c.sent.empty()) << c.plu;
    }
    // Only the three asked for went; the articles their cut numbers name stay.
    EXPECT_EQ(DeviceNumbers(), (std::vector<long long>{7, 1316134911}));
}

}  // namespace
