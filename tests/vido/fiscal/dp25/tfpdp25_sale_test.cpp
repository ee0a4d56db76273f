// A sale on the real sale window through the start-up routine with the DP 25 driver it
// creates from the settings row, against the simulated printer and the database.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/dp25/dp25_db_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tmain.h"
#include "vido/shell/kasainit.h"

namespace {

class Dp25Sale : public Dp25DbTest {
protected:
    void SetUp() override {
        Dp25DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fp.Close();  // the start-up opens its own driver
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        vido::RegisterFpDriver("TFpDp25", [] {
            auto d = std::make_unique<vt::Dp25>();
            d->SetReplyTime(50);
            return d;
        });
        SysPos->SetNoIVar("Pos_Driver", "FpDp25");
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", vt::kDp25Port);
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        Article("000001", "Kafa", 1, "45.25");
        Article("000002", "Sok", 2, "70");
    }

    // One receipt on a new window: two lines, closed in cash with 500.00.
    std::string Sell(vido::TFpDriver& driver) {
        auto w = std::make_unique<vido::TMain>();
        w->Fp = &driver;
        w->Create();
        w->show();
        vt::Pump(5);
        const std::string dokId = w->DokId;
        Line(dokId, "000001", "2", "45.25");
        Line(dokId, "000002", "1", "70");
        w->Ds->ReFresh();
        vt::ModalScript script;
        script.Do([](QWidget* d) {
            auto* pay = qobject_cast<vido::TNaplata*>(d);
            ASSERT_TRUE(pay);
            pay->EdtGot->setFocus();
            pay->EdtGot->selectAll();
            for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
        w->Racun("G");
        EXPECT_TRUE(script.Done());
        EXPECT_NE(w->DokId, dokId) << "the sale stayed open";
        return dokId;
    }
};

TEST_F(Dp25Sale, NewArticlesFirstThenOnlyTheReceipt) {
    std::vector<std::string> first, second;
    std::string dok1, dok2;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        ran = true;
        EXPECT_EQ(driver.ClassName(), "TFpDp25");
        Sent();
        dok1 = Sell(driver);
        first = Sent();
        dok2 = Sell(driver);
        second = Sent();
    });
    ASSERT_TRUE(ran) << vt::Boxes(boxes);
    EXPECT_EQ(Only(first, "107"),
              "107:P\xC4"
              "1,45.25,Kafa" +
                  std::string(18, ' ') +
                  " 107:P\x80"
                  "2,70.00,Sok" +
                  std::string(19, ' '));
    EXPECT_EQ(Only(second, "107"), "");
    // The display (47, 35) aside.
    second.erase(std::remove_if(second.begin(), second.end(),
                                [](const std::string& r) {
                                    return r.rfind("47:", 0) == 0 || r.rfind("35:", 0) == 0;
                                }),
                 second.end());
    EXPECT_EQ(Commands(second), "74 48 74 52 74 52 76 74 53 56");
    EXPECT_EQ(Only(second, "53"), "53:P500.00");
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 2);
    for (const std::string& dok : {dok1, dok2})
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dok + "'"),
                  (std::vector<std::vector<std::string>>{{"160.50", "true", "500.00"}}));
}

}  // namespace
